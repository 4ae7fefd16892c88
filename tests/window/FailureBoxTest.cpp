// Where and how a failure is shown: the box centred over the window, with
// a long path shown whole, a name that looks like markup shown as it is.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include "FailedLoads.h"
#include "MessageText.h"
#include "TempDir.h"
#include "WindowHelpers.h"

using namespace testing_support;

namespace {

class FailureBoxTest : public ShownWindowTest {
 protected:
  TempDir dir;
};

// The visible text of a message box (Qt's own label or the program's).
QLabel* ShownText(const QMessageBox& box) {
  for (QLabel* label : box.findChildren<QLabel*>()) {
    if (label->isVisible() && !label->text().isEmpty()) return label;
  }
  return nullptr;
}

// The window stands somewhere other than the middle of the screen; the file
// dialog's place is taken by a window of its own that is shown, activated
// and closed, so that no window is active when the failure is shown, as
// happens when the window manager is slow to activate the main window again.
TEST_F(FailureBoxTest, FailureBoxIsCentredOverTheWindowWhenNoWindowIsActive) {
  for (const QPoint place : {QPoint(218, 99), QPoint(60, 30)}) {
    form->move(place);
    QCoreApplication::processEvents();
    bool noneActive = false;
    QRect box;
    AnswerMessageBox(
        [&] {
          form->OpenDialog1->SetRunnerForTesting([&](const TOpenDialog&) {
            QWidget dialog;
            dialog.show();
            noneActive = QTest::qWaitForWindowActive(&dialog);
            dialog.close();
            noneActive = noneActive && QApplication::activeWindow() == nullptr;
            return std::optional<QString>(QString::fromStdString((dir.path() / "none.bin").string()));
          });
          QTest::mouseClick(form->Button1, Qt::LeftButton);
        },
        [&](QMessageBox& shown) { box = shown.frameGeometry(); });
    ASSERT_TRUE(noneActive) << "the stand-in dialog left a window active";
    ASSERT_FALSE(box.isNull()) << "no message box";
    const QPoint offCentre = box.center() - form->frameGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2) << "window at " << place.x() << "," << place.y();
    EXPECT_TRUE(form->screen()->availableGeometry().contains(box));
  }
}

// A 237-character name without spaces: the box stays on the screen, and a
// change of any one character of the name shows, so no part of it is cut
// off. What the box holds as its text, and what a screen reader gets, is the
// message as it is.
TEST_F(FailureBoxTest, LongPathInAFailureIsShownWhole) {
  const std::string name(237, 'n');
  std::optional<QImage> first;
  for (const std::size_t changed : {std::string::npos, std::size_t{0}, name.size() / 2, name.size() - 1}) {
    std::string changedName = name;
    if (changed != std::string::npos) changedName[changed] = 'm';
    const std::string path = (dir.path() / changedName).string();
    const std::string message = "Cannot open \"" + path + "\": " + testing_support::kNoSuchFile + ".";
    QImage shownText;
    const auto shown = AnswerMessageBox([&] { OpenWithDialog(*form, path); }, [&](QMessageBox& box) {
      QLabel* text = ShownText(box);
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->text().toStdString(), message);
      QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(text);
      ASSERT_NE(reader, nullptr);
      EXPECT_EQ(reader->text(QAccessible::Name).toStdString(), message);
      EXPECT_TRUE(box.screen()->availableGeometry().contains(box.frameGeometry()));
      shownText = text->grab().toImage();
    });
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->text.toStdString(), message);
    if (!first) {
      first = shownText;
    } else {
      EXPECT_FALSE(shownText == *first) << "character " << changed << " of the name is not shown";
    }
  }
}

// A file name may look like markup; the box shows it, and tells it to a
// screen reader, as it is.
TEST_F(FailureBoxTest, NameThatLooksLikeMarkupIsShownAsItIs) {
#ifdef _WIN32
  // "<", ">" and "/" cannot stand in a Windows file name; an entity can.
  const std::string path = (dir.path() / "&lt;b&gt;bold.bin").string();
#else
  const std::string path = (dir.path() / "<b>bold</b>.bin").string();
#endif
  const std::string message = "Cannot open \"" + path + "\": " + testing_support::kNoSuchFile + ".";
  const auto shown = AnswerMessageBox([&] { OpenWithDialog(*form, path); }, [&](QMessageBox& box) {
    QLabel* text = ShownText(box);
    ASSERT_NE(text, nullptr);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(text);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->text(QAccessible::Name).toStdString(), message);
  });
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->text.toStdString(), message);
}

// The box's text is put in the program's own label where Qt's label can be
// found by its object name; where it cannot (a Qt that names it otherwise,
// here a label renamed), Qt's label stays and shows the whole text itself.
TEST(FailureBoxText, ShowsTheWholeTextWithOrWithoutQtsLabelFound) {
  const QString message = QStringLiteral("Cannot open \"/a/folder/with a name/file.bin\": "
                                         "Permission denied, and a few words more to wrap the line.");
  for (const bool found : {true, false}) {
    SCOPED_TRACE(found ? "Qt's label found" : "Qt's label not found");
    QMessageBox box(QMessageBox::Critical, QStringLiteral("gbaview"), message, QMessageBox::Ok);
    auto* qtLabel = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(qtLabel, nullptr) << "this Qt names its label otherwise";
    if (!found) qtLabel->setObjectName(QStringLiteral("renamed"));
    ShowWholeText(box);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box)) << "the box never showed";

    QLabel* shown = ShownText(box);
    ASSERT_NE(shown, nullptr) << "no text shown";
    EXPECT_EQ(shown->text(), message);
    EXPECT_EQ(shown == qtLabel, !found);
    EXPECT_EQ(qtLabel->isVisible(), !found);
    EXPECT_EQ(qtLabel->text(), message) << "the box's text, for the clipboard and screen readers";
    // Shown whole: inside the box and as high as its text needs.
    EXPECT_TRUE(box.rect().contains(QRect(shown->mapTo(&box, QPoint(0, 0)), shown->size())));
    if (shown->hasHeightForWidth()) {
      EXPECT_GE(shown->height(), shown->heightForWidth(shown->width()));
    } else {
      EXPECT_GE(shown->width(), shown->sizeHint().width());
      EXPECT_GE(shown->height(), shown->sizeHint().height());
    }
    int textsShown = 0;
    for (const QLabel* label : box.findChildren<QLabel*>()) {
      textsShown += label->isVisible() && label->text() == message;
    }
    EXPECT_EQ(textsShown, 1) << "the text is shown once";
  }
}

}  // namespace
