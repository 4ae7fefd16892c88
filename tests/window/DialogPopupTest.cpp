// The file dialog's name field shows a completion list as a path is typed
// into it: a popup, which holds the display server's pointer and keyboard
// while it is up. Enter, which reaches the field through the list, accepts
// the dialog; by the time the dialog's window leaves the screen the list
// is down, so that a click or key right after reaches the main window.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <optional>
#include <string>

#include "TOpenDialog.h"
#include "TempDir.h"

namespace {

TEST(FileDialogPopup, CompletionListIsDownBeforeTheDialogLeavesTheScreen) {
  testing_support::TempDir dir;
  const std::string path = dir.Write("picked.bin", {1, 2, 3, 4});
  dir.Write("picked-too.bin", {5, 6});  // so that the list has more than the one name

  QWidget owner;
  TOpenDialog dialog(&owner);
  dialog.SetFilter(QStringLiteral("GBA Binary (*.bin)|*.bin"));
  const QString typing = QString::fromStdString(path);
  qsizetype typedKeys = 0;
  bool entered = false;
  std::optional<bool> popupAtTheHiding;  // whether a popup was up as the dialog's window went
  QElapsedTimer clock;
  clock.start();
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    // Only once the dialog's own loop runs.
    if (!shown || QThread::currentThread()->loopLevel() == 0 || entered) return;
    if (clock.elapsed() > 15000) {
      shown->reject();  // the list never came: the test fails below instead of waiting for good
      return;
    }
    auto* name = shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name || !name->completer()) return;
    // A key at each turn of the loop, as a person types.
    if (typedKeys == 0) {
      // The field takes the keys as a field with the focus in the active window.
      shown->activateWindow();
      name->setFocus();
      if (!name->hasFocus()) return;
      QObject::connect(shown->windowHandle(), &QWindow::visibleChanged, [&](bool visible) {
        if (!visible && !popupAtTheHiding) popupAtTheHiding = QApplication::activePopupWidget() != nullptr;
      });
      name->clear();
    }
    if (typedKeys < typing.size()) {
      QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : name,
                      typing[typedKeys].toLatin1());
      ++typedKeys;
      return;
    }
    // The list comes up once the dialog's model has read the folder.
    QAbstractItemView* list = name->completer()->popup();
    if (!list->isVisible() || QApplication::activePopupWidget() != list) return;
    entered = true;
    QTest::keyClick(list, Qt::Key_Return);  // where the window system sends keys while the list is up
  });
  answer.start(10);
  const bool accepted = dialog.Execute();
  answer.stop();
  ASSERT_TRUE(entered) << "the completion list never came up";
  EXPECT_TRUE(accepted);
  EXPECT_EQ(dialog.FileName().toStdString(), path);
  ASSERT_TRUE(popupAtTheHiding.has_value()) << "the dialog's window never went";
  EXPECT_FALSE(*popupAtTheHiding) << "the completion list was still up as the dialog's window went";
}

}  // namespace
