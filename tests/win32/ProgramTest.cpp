// The window on Windows as a user meets it: placed by the system, opened
// through the system's file dialog, refused a file another program holds,
// read back from the screen, and driven by keys and the pointer through the
// system's input queue.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDrag>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QtMath>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <windows.h>
#include <shobjidl.h>

#include "ViewState.h"
#include "Frame.h"
#include "ScreenChecks.h"
#include "SystemFileDialog.h"
#include "TempDir.h"
#include "Unit1.h"
#include "WindowsInput.h"

namespace {

using namespace windows_input;
using testing_support::ReadoutProbes;
using testing_support::TempDir;

std::wstring Wide(const std::string& utf8) { return QString::fromStdString(utf8).toStdWString(); }

std::string Narrow(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }

std::string Narrow(const std::vector<std::wstring>& lines) {
  std::string all;
  for (const auto& line : lines) all += QString::fromStdWString(line).toStdString() + "\n";
  return all;
}

// Qt's own settings of this user, where Qt's file dialog would keep its
// last folder: on Windows in the registry.
std::map<QString, QVariant> QtSettings() {
  QSettings qt(QStringLiteral("HKEY_CURRENT_USER\\Software\\QtProject"), QSettings::NativeFormat);
  std::map<QString, QVariant> all;
  for (const QString& key : qt.allKeys()) all[key] = qt.value(key);
  return all;
}

QPoint CentreOf(const QWidget* widget) { return OnScreen(widget, QRectF(widget->rect()).center()); }

std::vector<std::uint8_t> FileBytes(std::size_t size) { return testing_support::RandomBytes(size, 12345); }

// Counts the releases of each key that reach a control, by the system's
// key code.
class KeyReleases : public QObject {
 public:
  int Of(WORD virtualKey) const {
    const auto found = counts_.find(virtualKey);
    return found == counts_.end() ? 0 : found->second;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyRelease) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (!key->isAutoRepeat()) ++counts_[key->nativeVirtualKey()];
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::map<quint32, int> counts_;
};

// A mark that one thread sets and another waits for.
class Mark {
 public:
  void Set() {
    {
      const std::lock_guard lock(mutex_);
      set_ = true;
    }
    changed_.notify_all();
  }
  bool WaitFor(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, time, [this] { return set_; });
  }
  bool IsSet() {
    const std::lock_guard lock(mutex_);
    return set_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get())) << "the window never became active";
  }

  // Clicks Open File and answers the system's dialog with path.
  std::unique_ptr<SystemFileDialog> OpenThroughTheDialog(const std::string& path) {
    return Answer(std::make_unique<SystemFileDialog>(Wide(path)));
  }

  // Clicks Open File for dialog to answer.
  std::unique_ptr<SystemFileDialog> Answer(std::unique_ptr<SystemFileDialog> dialog) {
    Click(CentreOf(form->Button1));
    // The answer, or the trouble that kept it, is in the dialog object; it
    // gives up within 30 s.
    (void)QTest::qWaitFor([&] { return dialog->Trouble() != "still waiting"; }, 40000);
    return dialog;
  }

  // A file of bytes opened through the dialog.
  void Open(const std::vector<std::uint8_t>& bytes) {
    const auto dialog = OpenThroughTheDialog(dir.Write("data.bin", bytes));
    ASSERT_TRUE(dialog->Answered()) << dialog->Trouble();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->LoadedSize() == bytes.size(); }, 10000))
        << "the file was never loaded whole";
  }

  // Tabs from Open File to the control at tab place steps.
  void TabTo(QWidget* control, int steps) {
    form->Button1->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < steps; ++i) Key(VK_TAB);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == control; }, 5000))
        << "focus on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
  }

  QImage ShownPicture() {
    QCoreApplication::processEvents();
    return Screen(QRect(form->Image1->mapToGlobal(QPoint(0, 0)), QSize(256, 256)));
  }

  TempDir dir;
  std::unique_ptr<TForm1> form;
};

// The window's client area, as the system tells it, has room for every
// control, and shows no scroll bar of its own.
void ExpectRoomForEveryControl(TForm1& form) {
  RECT inner{};
  ::GetClientRect(reinterpret_cast<HWND>(form.winId()), &inner);
  EXPECT_GE(inner.right, 377) << "the controls' column ends at 377";
  EXPECT_GE(inner.bottom, 309) << "the label ends at 309";
  const auto* client = form.findChild<QScrollArea*>(QStringLiteral("ClientScroller"));
  ASSERT_NE(client, nullptr);
  EXPECT_FALSE(client->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(client->verticalScrollBar()->isVisible());
}

// The window stands where its layout puts it, its frame as Windows 10 and
// later show it (without the resize borders they keep invisible), and its
// client area has room for every control, with no scroll bar of its own.
TEST_F(ProgramTest, WindowStandsAtItsStoredPlaceWithNoScrollBarOfItsClientArea) {
  EXPECT_EQ(form->frameGeometry(), QRect(218, 99, 397, 350));
  const auto window = reinterpret_cast<HWND>(form->winId());
  RECT outer{};
  ::GetWindowRect(window, &outer);
  EXPECT_TRUE(QRect(QPoint(outer.left, outer.top), QPoint(outer.right - 1, outer.bottom - 1))
                  .contains(QRect(218, 99, 397, 350)))
      << "the system's window rectangle holds the frame";
  ExpectRoomForEveryControl(*form);
  EXPECT_EQ(form->windowTitle(), "Form1");
}

// Wine's own windows under a window manager, as a Linux desktop shows the
// program from the zip: the manager frames the window as it likes, in a
// frame that Windows' own calls cannot tell, and the client area still
// holds every control, with no scroll bar of its own, on the screen too.
// Run on an X display of its own that openbox manages.
class WindowManagerTest : public ProgramTest {};

TEST_F(WindowManagerTest, ClientAreaHoldsEveryControlWithNoScrollBarOfItsOwn) {
  EXPECT_GT(form->frameGeometry().height(), form->height()) << "the window has no frame";
  ExpectRoomForEveryControl(*form);
  const auto window = reinterpret_cast<HWND>(form->winId());
  RECT inner{};
  ::GetClientRect(window, &inner);

  // Under the label and right of the column of controls, down to the
  // client area's last pixels, the screen shows the window's colour alone.
  const QRgb background = form->palette().color(QPalette::Window).rgb();
  POINT origin{0, 0};
  ::ClientToScreen(window, &origin);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Screen(QRect(origin.x + 8, origin.y + 8, 1, 1)).pixel(0, 0) == 0xFFFFFFFF; }, 5000))
      << "the picture is not on the screen";
  const QImage screen = Screen(QRect(origin.x, origin.y, inner.right, inner.bottom));
  const auto otherColour = [&](const QRect& strip) -> std::string {
    for (int y = strip.top(); y <= strip.bottom(); ++y) {
      for (int x = strip.left(); x <= strip.right(); ++x) {
        if (screen.pixel(x, y) != background) return std::to_string(x) + "," + std::to_string(y);
      }
    }
    return "";
  };
  EXPECT_EQ(otherColour(QRect(0, 310, inner.right, inner.bottom - 310)), "") << "under the label";
  EXPECT_EQ(otherColour(QRect(378, 0, inner.right - 378, inner.bottom)), "") << "right of the controls";
}

// Open File shows the system's dialog with the program's filter; the file
// typed there loads, and Home on the coarse bar shows its first words.
TEST_F(ProgramTest, OpensThroughTheSystemsDialogAndShowsTheFileOnTheScreen) {
  const std::vector<std::uint8_t> bytes = FileBytes(0x40000);
  const std::string path = dir.Write("data.bin", bytes);
  const std::map<QString, QVariant> settings = QtSettings();
  const auto dialog = OpenThroughTheDialog(path);
  ASSERT_TRUE(dialog->Answered()) << dialog->Trouble() << "\n" << Narrow(dialog->Controls());
  EXPECT_TRUE(QtSettings() == settings) << "the dialog left Qt's settings in the registry changed";
  const std::string controls = Narrow(dialog->Controls());
  EXPECT_NE(controls.find("ComboBox: GBA Binary (*.bin)"), std::string::npos) << controls;
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->LoadedSize() == bytes.size(); }, 10000))
      << "the file was never loaded whole";
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), form->LoadedData()));

  ASSERT_EQ(form->ScrollBar1->value(), 0);
  Click(CentreOf(form->Button2));
  EXPECT_TRUE(QTest::qWaitFor([&] { return testing_support::Shows(ShownPicture(), bytes); }, 5000))
      << "the screen never showed the file's words";

  // End and Home on the coarse bar: its last row, then the start again.
  TabTo(form->ScrollBar1, 2);
  Key(VK_END);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ScrollBar1->value() == 1024; }, 5000))
      << "the coarse bar never reached 1024";
  EXPECT_EQ(form->Label1->text(), "0x00078000");
  Key(VK_HOME);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ScrollBar1->value() == 0; }, 5000))
      << "the coarse bar never went back to 0";
  EXPECT_EQ(form->Label1->text(), "0x00000000");
  EXPECT_TRUE(QTest::qWaitFor([&] { return testing_support::Shows(ShownPicture(), bytes); }, 5000))
      << "the screen never showed the file's words again";
}

// Each key the system gives a scroll bar, both ways, on both bars; the
// label and the picture follow.
TEST_F(ProgramTest, KeysMoveBothBarsBothWays) {
  const std::vector<std::uint8_t> bytes = FileBytes(0x40000);
  ASSERT_NO_FATAL_FAILURE(Open(bytes));
  ASSERT_EQ(form->ScrollBar1->maximum(), 1024);

  struct Step {
    WORD key;
    int after;
  };
  const struct {
    TScrollBar* bar;
    int tabs;
    int start;
    std::vector<Step> steps;
  } bars[] = {
      {form->ScrollBar1, 2, 500,
       {{VK_DOWN, 501}, {VK_UP, 500}, {VK_RIGHT, 501}, {VK_LEFT, 500}, {VK_NEXT, 756}, {VK_PRIOR, 500},
        {VK_END, 1024}, {VK_DOWN, 1024}, {VK_HOME, 0}, {VK_UP, 0}}},
      {form->ScrollBar2, 4, 100,
       {{VK_RIGHT, 102}, {VK_LEFT, 100}, {VK_DOWN, 102}, {VK_UP, 100}, {VK_NEXT, 116}, {VK_PRIOR, 100},
        {VK_END, 256}, {VK_RIGHT, 256}, {VK_HOME, 0}, {VK_LEFT, 0}}},
  };
  for (const auto& b : bars) {
    b.bar->setValue(b.start);
    TabTo(b.bar, b.tabs);
    KeyReleases releases;
    b.bar->installEventFilter(&releases);
    for (const Step& step : b.steps) {
      const int released = releases.Of(step.key);
      Key(step.key);
      EXPECT_TRUE(QTest::qWaitFor([&] { return b.bar->value() == step.after; }, 3000))
          << b.bar->objectName().toStdString() << " key " << step.key << ": " << b.bar->value()
          << ", not " << step.after;
      // Once the key's release has come, so has every step the key makes.
      ASSERT_TRUE(QTest::qWaitFor([&] { return releases.Of(step.key) > released; }, 3000))
          << "no release of key " << step.key;
      EXPECT_EQ(b.bar->value(), step.after) << "no more than one step";
      const std::uint32_t offset = viewer::CoarseOffset(form->ScrollBar1->value(), 240);
      EXPECT_EQ(form->Label1->text().toStdString(), viewer::OffsetLabel(offset));
    }
  }
  // At the coarse bar's start and the fine bar's, the screen shows the
  // file's start.
  EXPECT_TRUE(QTest::qWaitFor([&] { return testing_support::Shows(ShownPicture(), bytes); }, 5000))
      << "the screen never showed the file's words after the keys";
}

// The system's pointer at rest on single pixels of the picture. Run where
// wine keeps the pointer where the input queue puts it: under a window
// manager, on an X display of their own; on wine's own desktop wine can put
// it back at an earlier place after a later move.
class RestingPointerTest : public ProgramTest {};

// The pointer at rest on a picture pixel: the tip tells that word, and
// tells the new word there at once when a key or a wheel notch redraws the
// picture under it.
TEST_F(RestingPointerTest, ReadoutTellsTheWordUnderThePointer) {
  const std::vector<std::uint8_t> bytes = FileBytes(0x40000);
  ASSERT_NO_FATAL_FAILURE(Open(bytes));
  Click(CentreOf(form->Button2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return testing_support::Shows(ShownPicture(), bytes); }, 5000))
      << "the screen never showed the file's words";
  TabTo(form->ScrollBar2, 4);

  const auto tipTells = [&](QPoint pixel) {
    const viewer::FrameValues values{static_cast<std::uint32_t>(bytes.size()), form->ViewOffset(), 240,
                                     form->ScrollBar2->value()};
    const QString expected = testing_support::Readout(viewer::WordPosition(values, pixel.x(), pixel.y()), bytes);
    return QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == expected; }, 5000)
               ? std::string()
               : "at " + std::to_string(pixel.x()) + "," + std::to_string(pixel.y()) + ": " +
                     QToolTip::text().toStdString() + ", not " + expected.toStdString();
  };
  const QPoint last(239, 255);
  for (const QPoint pixel : {QPoint(37, 101), last}) {
    MoveTo(OnScreen(form->Image1, pixel));
    EXPECT_EQ(tipTells(pixel), "");
  }
  Key(VK_RIGHT);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ScrollBar2->value() == 2; }, 3000))
      << "Right never moved the fine bar to 2";
  EXPECT_EQ(tipTells(last), "") << "after Right on the fine bar";
  Wheel(-120);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ScrollBar1->value() > 0; }, 3000))
      << "the wheel never moved the coarse bar";
  EXPECT_EQ(tipTells(last), "") << "after a wheel notch";
}

// The pointer comes from off the window straight onto the picture after a
// Draw and rests there: the first rest brings the tooltip, telling the word
// under it, as every later one does.
TEST_F(RestingPointerTest, FirstRestOnThePictureAfterADrawBringsTheTooltip) {
  const std::vector<std::uint8_t> bytes = FileBytes(0x40000);
  ASSERT_NO_FATAL_FAILURE(Open(bytes));
  RECT outer{};
  ::GetWindowRect(reinterpret_cast<HWND>(form->winId()), &outer);
  MoveTo({outer.right + 40, (outer.top + outer.bottom) / 2});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->underMouse(); }, 5000)) << "the pointer did not leave the window";
  TabTo(form->Button2, 1);
  Key(VK_SPACE);
  ASSERT_TRUE(QTest::qWaitFor([&] { return testing_support::Shows(ShownPicture(), bytes); }, 5000))
      << "the screen never showed the file's words";

  const QPoint pixel(37, 101);
  const viewer::FrameValues values{static_cast<std::uint32_t>(bytes.size()), form->ViewOffset(), 240, 0};
  const QString expected = testing_support::Readout(viewer::WordPosition(values, pixel.x(), pixel.y()), bytes);
  MoveTo(OnScreen(form->Image1, pixel));
  EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible(); }, 5000)) << "no tooltip at the first rest";
  EXPECT_EQ(QToolTip::text().toStdString(), expected.toStdString());
  EXPECT_EQ(QAccessible::queryAccessibleInterface(form->Image1)->text(QAccessible::Description).toStdString(),
            expected.toStdString());
}

// The pointer rests on a pixel until the tip comes, leaves the window until
// the tip has gone, and comes straight back onto that very pixel: coming
// back is a new rest, and the tip comes again with the same word. (Wine
// tells a program nothing of a return onto the pixel it left from when the
// pointer was away where only the X server knows it, over the desktop or
// another program's window; through the system's input queue, as here, the
// way away and back is the system's own.)
TEST_F(RestingPointerTest, ComingBackOntoTheSamePixelIsANewRest) {
  const std::vector<std::uint8_t> bytes = FileBytes(0x40000);
  ASSERT_NO_FATAL_FAILURE(Open(bytes));
  Click(CentreOf(form->Button2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return testing_support::Shows(ShownPicture(), bytes); }, 5000));

  const QPoint pixel(37, 101);
  const viewer::FrameValues values{static_cast<std::uint32_t>(bytes.size()), form->ViewOffset(), 240, 0};
  const QString expected = testing_support::Readout(viewer::WordPosition(values, pixel.x(), pixel.y()), bytes);
  RECT outer{};
  ::GetWindowRect(reinterpret_cast<HWND>(form->winId()), &outer);
  const QPoint away(outer.right + 40, (outer.top + outer.bottom) / 2);
  for (const char* rest : {"first", "after coming back"}) {
    MoveTo(OnScreen(form->Image1, pixel));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == expected; }, 5000))
        << "at the " << rest << " rest the tip says "
        << (QToolTip::isVisible() ? QToolTip::text().toStdString() : "nothing");
    MoveTo(away);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->underMouse() && !QToolTip::isVisible(); }, 5000))
        << "the pointer did not leave the window, or the tip stayed";
  }
}

// Another program holds the file for itself: the system's words say so in
// the failure box, which stands centred over the window; Enter takes it
// down and nothing is loaded.
TEST_F(ProgramTest, FileHeldByAnotherProgramIsRefusedWithTheSystemsWords) {
  const std::string path = dir.Write("held.bin", FileBytes(0x1000));
  QProcess holder;
  holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), QString::fromStdString(path)});
  ASSERT_TRUE(holder.waitForReadyRead(20000)) << "the other program never said it held the file";
  ASSERT_EQ(holder.readLine().trimmed(), "held");

  std::optional<QString> shown;
  QRect box;
  // The box runs a modal loop of its own on this thread, which no wait of
  // the test's can leave: a box that Enter did not take down within the
  // time is closed here, and the test fails.
  QElapsedTimer sinceEnter;
  bool tookEnter = true;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!message || !message->isVisible()) return;
    if (shown) {
      if (sinceEnter.elapsed() > 10000) {
        tookEnter = false;
        message->reject();
      }
      return;
    }
    shown = message->text();
    box = message->frameGeometry();
    Key(VK_RETURN);
    sinceEnter.start();
  });
  poll.start();
  const auto dialog = OpenThroughTheDialog(path);
  ASSERT_TRUE(dialog->Answered()) << dialog->Trouble();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.has_value() && !QApplication::activeModalWidget(); }, 15000))
      << "the failure box never came and went";
  poll.stop();
  EXPECT_TRUE(tookEnter) << "the failure box stayed up after Enter";

  EXPECT_EQ(shown->toStdString(), "Cannot open \"" + path + "\": " +
                                      std::system_category().message(ERROR_SHARING_VIOLATION) + ".");
  const QPoint offCentre = box.center() - form->frameGeometry().center();
  EXPECT_LE(offCentre.manhattanLength(), 2)
      << "box at " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height()
      << ", window at " << form->frameGeometry().x() << "," << form->frameGeometry().y();
  EXPECT_EQ(form->LoadedSize(), 0u);

  holder.closeWriteChannel();
  EXPECT_TRUE(holder.waitForFinished(10000)) << "the other program never ended";
}

// The title that the system gives its own file-open dialog when a program
// sets none, read off the dialog shown over owner with a filter alone, and
// taken down with Escape; "" when it did not come.
std::wstring SystemsDefaultTitle(HWND owner) {
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&dialog)))) {
    return L"";
  }
  const COMDLG_FILTERSPEC filter{L"GBA Binary (*.bin)", L"*.bin"};
  dialog->SetFileTypes(1, &filter);
  const auto answer = SystemFileDialog::Pressing(VK_ESCAPE);
  dialog->Show(owner);  // until the Escape
  dialog->Release();
  return answer->Answered() ? answer->Title() : L"";
}

// The program's dialog carries the system's own title for it: the one the
// system gives when a program sets none. Escape there loads nothing.
TEST_F(ProgramTest, DialogHasTheTitleTheSystemGivesIt) {
  const std::wstring expected = SystemsDefaultTitle(reinterpret_cast<HWND>(form->winId()));
  ASSERT_NE(expected, L"") << "the system's own dialog did not come, or has no title";
  const auto dialog = Answer(SystemFileDialog::Pressing(VK_ESCAPE));
  ASSERT_TRUE(dialog->Answered()) << dialog->Trouble();
  EXPECT_EQ(Narrow(dialog->Title()), Narrow(expected));
  EXPECT_EQ(form->LoadedSize(), 0u);
}

// Takes down every message box of the program that comes while it lives,
// with Enter, as a person would, and keeps what they said. A box runs a
// modal loop on this thread that no wait of the test's can leave: one that
// Enter has not taken down in 10 s is closed, and said to have stayed.
class BoxesTakenDown {
 public:
  BoxesTakenDown() {
    poll_.setInterval(20);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      if (box == last_) {
        if (sinceEnter_.elapsed() > 10000) {
          said_ += "(the box stayed up after Enter)\n";
          box->reject();
        }
        return;
      }
      last_ = box;
      said_ += box->text().toStdString() + "\n";
      Key(VK_RETURN);
      sinceEnter_.start();
    });
    poll_.start();
  }
  const std::string& Said() const { return said_; }

 private:
  QTimer poll_;
  const QMessageBox* last_ = nullptr;
  QElapsedTimer sinceEnter_;
  std::string said_;
};

// Open File offers the file last opened again: the system's dialog shows
// its name, and Enter alone opens that very file again, as it is now, with
// no box.
TEST_F(ProgramTest, EnterAloneInTheDialogOpensTheLastFileAgain) {
  const std::string path = dir.Write("again.bin", FileBytes(0x40000));
  const auto first = OpenThroughTheDialog(path);
  ASSERT_TRUE(first->Answered()) << first->Trouble();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->LoadedSize() == 0x40000; }, 10000));

  // The file grows meanwhile, so the next load shows that it was read anew.
  const std::vector<std::uint8_t> grown = testing_support::RandomBytes(0x50000, 777);
  ASSERT_EQ(dir.Write("again.bin", grown), path);
  const BoxesTakenDown boxes;
  const auto again = Answer(SystemFileDialog::Pressing(VK_RETURN));
  ASSERT_TRUE(again->Answered()) << again->Trouble();
  EXPECT_EQ(Narrow(again->NameOffered()), "again.bin");
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return form->LoadedSize() == grown.size() || !boxes.Said().empty(); }, 10000))
      << "loaded " << form->LoadedSize();
  EXPECT_EQ(boxes.Said(), "");
  ASSERT_EQ(form->LoadedSize(), grown.size());
  EXPECT_TRUE(std::equal(grown.begin(), grown.end(), form->LoadedData()));
}

// The name of a file that is not there is taken as typed, as the dialog
// does not insist on a file that exists: the load then says in the
// system's words that there is no such file, and nothing is loaded.
TEST_F(ProgramTest, NameOfAMissingFileIsTakenAndRefusedWithTheSystemsWords) {
  const std::string path = testing_support::Utf8(dir.path() / "missing.bin");
  const BoxesTakenDown boxes;
  const auto dialog = OpenThroughTheDialog(path);
  ASSERT_TRUE(dialog->Answered()) << dialog->Trouble();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Said().empty(); }, 10000)) << "no box came";
  EXPECT_EQ(boxes.Said(),
            "Cannot open \"" + path + "\": " + std::system_category().message(ERROR_FILE_NOT_FOUND) + ".\n");
  EXPECT_EQ(form->LoadedSize(), 0u);
}

// A widget of another window that starts a drag of one file when pressed,
// as a file manager does.
class FileSource : public QWidget {
 public:
  explicit FileSource(QString path) : path_(std::move(path)) {
    setWindowTitle(QStringLiteral("source"));
    setGeometry(700, 150, 120, 120);
  }
  Qt::DropAction result = Qt::IgnoreAction;
  Mark pressed;  // set as the drag starts

 protected:
  void mousePressEvent(QMouseEvent*) override {
    pressed.Set();
    auto* drag = new QDrag(this);
    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(path_)});
    drag->setMimeData(files);
    result = drag->exec(Qt::CopyAction | Qt::MoveAction);
  }

 private:
  QString path_;
};

// Notes a drag that moves over a window.
class DragOver : public QObject {
 public:
  Mark seen;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::DragMove) seen.Set();
    return QObject::eventFilter(watched, event);
  }
};

// A file dragged from another window and let go over the picture opens.
TEST_F(ProgramTest, DroppedFileOpens) {
  const std::vector<std::uint8_t> bytes = FileBytes(0x40000);
  const std::string path = dir.Write("dropped.bin", bytes);
  FileSource source(QString::fromStdString(path));
  source.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&source)) << "the drag's source window never showed";

  const QPoint from = CentreOf(&source);
  const QPoint to = CentreOf(form->Image1);
  // The window notes the drag over it; the drag's own loop, which runs on
  // this thread once the press is taken, tells it.
  DragOver over;
  form->installEventFilter(&over);
  // The pointer moves and lets go from another thread, as a hand would:
  // over the picture once the drag has started, and up once the window has
  // taken the drag there.
  // The drag's loop, once begun, waits for the release alone: it comes
  // whatever became of the rest, after the press in the input queue.
  std::thread hand([&source, &over, to] {
    using namespace std::chrono_literals;
    if (source.pressed.WaitFor(15s)) {
      MoveTo(to);
      over.seen.WaitFor(15s);
    }
    Release(to);
  });
  MoveTo(from);
  Press(from);
  const bool loaded = QTest::qWaitFor([&] { return form->LoadedSize() == bytes.size(); }, 15000);
  hand.join();
  ASSERT_TRUE(source.pressed.IsSet()) << "the press did not reach the source";
  ASSERT_TRUE(over.seen.IsSet()) << "the drag did not reach the window";
  ASSERT_TRUE(loaded) << "drag ended with " << source.result << "; loaded " << form->LoadedSize()
                      << ", label " << form->Label1->text().toStdString();
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), form->LoadedData()));
  EXPECT_EQ(source.result, Qt::CopyAction) << "a file that is only read is not moved";
}

// The window at the display scales most Windows laptops run at: 125 % and
// 150 %, which Windows gives a program as the system's pixels per inch
// (120 and 144; under wine the prefix's LogPixels), and Qt turns into a
// scale of its own. Each scale runs in a session of its own.
class ScaledProgram : public ProgramTest, public ::testing::WithParamInterface<int> {
 protected:
  double Scale() const { return GetParam() / 96.0; }

  // The picture as the screen shows it, in the system's pixels, and as
  // many more of them right of it and under it.
  QImage PictureOnScreen(int more = 0) {
    QCoreApplication::processEvents();
    const QPoint first = OnScreen(form->Image1, {0, 0});
    return Screen(QRect(first, OnScreen(form->Image1, {256, 256}) + QPoint(more - 1, more - 1)));
  }

  // Opens bytes, presses Draw and waits for the picture on the screen.
  void OpenAndDraw(const std::vector<std::uint8_t>& bytes) {
    ASSERT_EQ(form->devicePixelRatio(), Scale()) << "the session gives the window no scale of " << GetParam() << " dpi";
    ASSERT_NO_FATAL_FAILURE(Open(bytes));
    Click(CentreOf(form->Button2));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return PictureOnScreen().pixel(0, 0) == testing_support::ExpectedAt(bytes, 0, 0, 0); }, 5000))
        << "not drawn";
  }

  QString PictureDescription() const {
    return QAccessible::queryAccessibleInterface(form->Image1)->text(QAccessible::Description);
  }
};

// Where a screen pixel shows a colour that is none of the picture pixels
// it lies on or next to (as a blend of two neighbours would be), or "".
std::string Blended(const QImage& shown, const std::vector<std::uint8_t>& bytes, double scale) {
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      const int column = static_cast<int>(x / scale);
      const int row = static_cast<int>(y / scale);
      bool one = false;
      for (int dy = -1; dy <= 1 && !one; ++dy) {
        for (int dx = -1; dx <= 1 && !one; ++dx) {
          const int px = column + dx;
          const int py = row + dy;
          one = px >= 0 && py >= 0 && px < 256 && py < 256 &&
                shown.pixel(x, y) == testing_support::ExpectedAt(bytes, px, py, 0);
        }
      }
      if (!one) {
        return "screen pixel " + std::to_string(x) + "," + std::to_string(y) + " (picture pixel " +
               std::to_string(column) + "," + std::to_string(row) + ")";
      }
    }
  }
  return "";
}

// The stored layout in Qt's pixels and the system's pixels in proportion:
// the controls have room, the client area shows no scroll bar, and the
// picture fills its scaled place with its own colours, each screen pixel
// one picture pixel's, none blended.
TEST_P(ScaledProgram, LayoutScalesAndThePictureStaysCrisp) {
  const double scale = Scale();
  EXPECT_EQ(form->Image1->geometry(), QRect(8, 8, 256, 256));
  EXPECT_EQ(form->Button1->geometry(), QRect(312, 8, 65, 25));
  const auto window = reinterpret_cast<HWND>(form->winId());
  RECT inner{};
  ::GetClientRect(window, &inner);
  EXPECT_EQ(QSize(inner.right, inner.bottom), (QSizeF(form->size()) * scale).toSize());
  EXPECT_GE(inner.right, qRound(377 * scale));
  EXPECT_GE(inner.bottom, qRound(309 * scale));
  const auto* client = form->findChild<QScrollArea*>(QStringLiteral("ClientScroller"));
  ASSERT_NE(client, nullptr);
  EXPECT_FALSE(client->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(client->verticalScrollBar()->isVisible());

  const std::vector<std::uint8_t> bytes = testing_support::RandomBytes(0x40000, 14);
  ASSERT_NO_FATAL_FAILURE(OpenAndDraw(bytes));
  const int side = qRound(256 * scale);
  const QImage around = PictureOnScreen(1);
  ASSERT_EQ(around.size(), QSize(side + 1, side + 1));
  EXPECT_EQ(Blended(around.copy(0, 0, side, side), bytes, scale), "") << "shows a colour of no picture pixel there";
  // The picture ends where its screen pixels end: the window shows right
  // of it and under it.
  const QRgb background = form->palette().color(QPalette::Window).rgb();
  for (int i = 0; i <= side; ++i) {
    ASSERT_EQ(around.pixel(side, i), background) << "right of the picture, screen row " << i;
    ASSERT_EQ(around.pixel(i, side), background) << "under the picture, screen column " << i;
  }
}

// The system's pointer on the first and the last screen pixel of colour
// changes along the picture's edges and middle: the readout names a word
// whose colour is the one on that screen pixel, and whose bytes are the
// file's there; a tooltip comes up on the last drawn one and says the same.
TEST_P(ScaledProgram, ReadoutNamesTheColourOnTheScreenPixelUnderThePointer) {
  const double scale = Scale();
  const std::vector<std::uint8_t> bytes = testing_support::RandomBytes(0x40000, 14);
  ASSERT_NO_FATAL_FAILURE(OpenAndDraw(bytes));
  const QImage shown = PictureOnScreen();
  const int side = qRound(256 * scale);
  ASSERT_EQ(shown.size(), QSize(side, side));

  const std::vector<QPoint> probes = ReadoutProbes(shown, scale);
  ASSERT_GE(probes.size(), 24u);

  const QString whole = QString::fromLatin1(testing_support::kPictureAsAWhole);
  const QPoint offPicture = OnScreen(form->Label1, {4, 4});
  const QPoint picture = OnScreen(form->Image1, {0, 0});
  const QRegularExpression readout("^0x([0-9A-F]{8}): colour 0x([0-9A-F]{4})");
  // What is wrong with the readout of the word under a screen pixel, held
  // against the colour there and the file's bytes; "" when nothing is.
  const auto misfit = [&](QPoint probe, const QString& said) -> std::string {
    const QRgb colour = shown.pixel(probe);
    if (colour == testing_support::kScreenWhite) return said == "Not drawn yet" ? "" : said.toStdString();
    const auto match = readout.match(said);
    if (!match.hasMatch()) return said.toStdString();
    const auto word = static_cast<std::uint16_t>(match.captured(2).toUInt(nullptr, 16));
    if (testing_support::ScreenColour(word) != colour) return said.toStdString() + ": not the colour shown";
    const std::size_t position = match.captured(1).toULongLong(nullptr, 16);
    if (position + 1 >= bytes.size() || ((bytes[position] | bytes[position + 1] << 8) & 0x7FFF) != word) {
      return said.toStdString() + ": not the file's word there";
    }
    return "";
  };
  for (const QPoint& probe : probes) {
    SCOPED_TRACE(::testing::Message() << "screen pixel " << probe.x() << "," << probe.y()
                                      << " of the picture at " << GetParam() << " dpi");
    MoveTo(offPicture);
    ASSERT_TRUE(QTest::qWaitFor([&] { return PictureDescription() == whole; }, 5000))
        << "the description never went back to the picture as a whole";
    MoveTo(picture + probe);
    QString said;
    EXPECT_TRUE(QTest::qWaitFor([&] { return misfit(probe, said = PictureDescription()).empty(); }, 5000))
        << misfit(probe, said);
  }

  MoveTo(offPicture);
  ASSERT_TRUE(QTest::qWaitFor([&] { return PictureDescription() == whole; }, 5000))
      << "the description never went back to the picture as a whole";
  const int last = side - 1;
  const int lastDrawn = qRound(240 * scale) - 1;
  MoveTo(picture + QPoint(lastDrawn, last));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible(); }, 5000)) << "no tooltip";
  EXPECT_EQ(QToolTip::text().toStdString(), PictureDescription().toStdString());
  EXPECT_EQ(misfit({lastDrawn, last}, QToolTip::text()), "");
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledProgram, ::testing::Values(120, 144),
                         [](const auto& test) { return std::to_string(test.param) + "dpi"; });

}  // namespace
