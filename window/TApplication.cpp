#include "TApplication.h"

#include <algorithm>

#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>

#include "ErrorReport.h"
#include "MessageText.h"
#include "Nowhere.h"
#include "TForm.h"

namespace {

QMargins FrameOf(const QWidget& window) {
  const QRect inner = window.geometry();
  const QRect outer = window.frameGeometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

// A failure box whose frame stands centred over the frame of the window it
// belongs to. Qt places a dialog before the box has its final size, from
// the middle of the window's inside, and guesses the frame of a box it
// cannot measure yet from the window's; where that frame shows no side
// border, as on Windows 10 and later, it takes a stock frame instead, and
// the box stood some 10 pixels left and 20 up. It is placed again here on
// its final size, before it reaches the screen.
class FailureBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    if (!over || !over->isVisible() || event->spontaneous()) return;
    // A box that the window manager has not framed yet will get the same
    // frame as the window.
    QMargins frame = FrameOf(*this);
    if (frame.isNull()) frame = FrameOf(*over);
    QRect place(QPoint(), size().grownBy(frame));
    place.moveCenter(over->frameGeometry().center());
    if (const QScreen* where = over->screen()) {
      const QRect room = where->availableGeometry();
      place.moveLeft(std::clamp(place.left(), room.left(), std::max(room.left(), room.right() + 1 - place.width())));
      place.moveTop(std::clamp(place.top(), room.top(), std::max(room.top(), room.bottom() + 1 - place.height())));
    }
    move(place.topLeft());
  }
};

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The program keeps no settings, but Qt's file dialog saves its own (the
  // last folder, the view) in the user's QtProject settings whenever it
  // closes. Their place is made one that can never be created, so nothing
  // is read from it or written to it. On Windows the native format is the
  // registry, which no path moves, but there the dialog is the system's own,
  // run without Qt's (SystemOpenDialogWindows.cpp).
  const auto nowhere = QString::fromUtf8(kNowhere.data(), static_cast<qsizetype>(kNowhere.size()));
  for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, nowhere);
  }
}

QString TApplication::Title() const {
  const QString file = QFileInfo(applicationFilePath()).fileName();
  return QString::fromStdString(viewer::ProgramTitle(file.toStdString()));
}

// Right after the file dialog closes, the window manager may not have
// activated the main window again yet; a box without a parent would then
// stand in the middle of the screen.
QWidget* TApplication::MainWindow() const {
  for (QWidget* window : topLevelWidgets()) {
    if (qobject_cast<TForm*>(window) && window->isVisible()) return window;
  }
  return activeWindow();
}

void TApplication::ShowException(const char* message) {
  FailureBox box(QMessageBox::Critical, Title(),
                  QString::fromStdString(viewer::ErrorReportText(message)), QMessageBox::Ok,
                  MainWindow());
  ShowWholeText(box);
  box.exec();
  TakeTheKeyboardBack(box.parentWidget());
}

void TakeTheKeyboardBack(QWidget* window) {
  if (window && window->isVisible()) window->window()->activateWindow();
}

void ReportFailure(const char* message) noexcept {
  try {
    if (auto* application = qobject_cast<TApplication*>(QCoreApplication::instance())) {
      application->ShowException(message);
    }
  } catch (...) {
    // Nothing is left to report with; the program carries on.
  }
}
