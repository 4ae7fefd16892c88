// The built program as a user meets it: started on its own, driven with
// real mouse and key events, and its picture read back from the screen.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "AtSpi.h"
#include "DisplayConversion.h"
#include "Frame.h"
#include "ReadoutText.h"
#include "TempDir.h"

using testing_support::CountingBytes;
using testing_support::ReadoutOf;
using testing_support::TempDir;

namespace {

// Runs xdotool and returns what it printed.
QString XDoTool(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), arguments);
  if (!tool.waitForFinished(20000)) {
    tool.kill();
    return {};
  }
  return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

template <typename Condition>
bool WaitUntil(Condition condition, int milliseconds = 15000) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > milliseconds) return false;
    QThread::msleep(50);
  }
  return true;
}

// The place and size of a window on the screen.
QRect Geometry(const QString& window) {
  QRect geometry;
  for (const QString& line : XDoTool({"getwindowgeometry", "--shell", window}).split('\n')) {
    const int value = line.section('=', 1).toInt();
    if (line.startsWith("X=")) geometry.moveLeft(value);
    if (line.startsWith("Y=")) geometry.moveTop(value);
    if (line.startsWith("WIDTH=")) geometry.setWidth(value);
    if (line.startsWith("HEIGHT=")) geometry.setHeight(value);
  }
  return geometry;
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // As with a screen reader running: the viewer shows its controls on the
    // accessibility bus.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // A home of its own, so that a file the viewer writes there shows.
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.path().string()));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
      environment.remove(QString::fromLatin1(name));
    }
    viewer.setProcessEnvironment(environment);
    viewer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    viewer.start(QStringLiteral(GBAVIEW_EXECUTABLE), {});
    ASSERT_TRUE(viewer.waitForStarted());
    window = XDoTool({"search", "--sync", "--name", "^Form1$"}).section('\n', 0, 0);
    ASSERT_FALSE(window.isEmpty());
    origin = Geometry(window).topLeft();
  }

  void TearDown() override {
    viewer.kill();
    viewer.waitForFinished();
    // The next test's window comes up where this one stood. With the
    // pointer left resting on its Open File button, the clicks on Draw after
    // the next dialog closed went unanswered for seconds.
    XDoTool({"mousemove", "--sync", "0", "0"});
  }

  void MoveTo(QPoint inWindow) {
    const QPoint at = origin + inWindow;
    XDoTool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
  }
  void Click(QPoint inWindow, const char* button = "1") {
    MoveTo(inWindow);
    XDoTool({"click", button});
  }

  // Clicks Open File and waits until the file dialog has come up and takes
  // keys; before is what the viewer showed until then.
  void ShowTheDialog(QStringList& before) {
    // Clicks are lost until the window has painted itself once.
    const QRgb white = Rgb16ToRgb32(viewer::kWhitePixel);
    ASSERT_TRUE(WaitUntil([&] { return Picture().pixel(128, 128) == white; })) << "never painted";
    before = VisibleWindows();
    Click({312 + 32, 8 + 12});  // Open File
    QString dialog;
    ASSERT_TRUE(WaitUntil([&] {
      dialog = NewWindow(before);
      return !dialog.isEmpty();
    })) << "no dialog came up";
    XDoTool({"windowfocus", "--sync", dialog});
    // The dialog takes keys once its file name field has the focus: the one
    // text field that can have it while the dialog is up.
    AtSpi screenReader;
    ASSERT_TRUE(screenReader.Connect()) << "no accessibility bus";
    ASSERT_TRUE(WaitUntil([&] { return screenReader.FindFocused("text").has_value(); }))
        << "the dialog's file name field never took the focus";
  }

  // Opens path through the real file dialog, typed in as a person would.
  void OpenThroughDialog(const std::string& path) {
    QStringList before;
    ShowTheDialog(before);
    if (HasFatalFailure()) return;
    const QString dialog = NewWindow(before);
    XDoTool({"type", "--delay", "2", QString::fromStdString(path)});
    XDoTool({"key", "Return"});
    // A message box may come up as soon as the dialog has gone.
    const bool closed = WaitUntil([&] { return !VisibleWindows().contains(dialog); });
    ASSERT_TRUE(closed) << "the dialog stayed";
  }

  // Opens a file of bytes through the dialog and draws it, until the screen
  // shows it.
  void OpenAndDraw(const std::vector<std::uint8_t>& bytes) {
    OpenThroughDialog(files.Write("shown.bin", bytes));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(DrawAndWaitFor([&] { return Shows(bytes); })) << "the screen does not show the file's words";
  }

  // Clicks Draw once and waits until drawn() holds: a click lost after the
  // dialog closed is a click the user would have lost too.
  template <typename Condition>
  bool DrawAndWaitFor(Condition drawn) {
    Click({312 + 32, 40 + 12});  // Draw
    return WaitUntil(drawn, 5000);
  }

  // With 240 words a row and the fine bar at shift, word shift + i of the
  // file is at column i % 240 of row i / 240.
  static QRgb ExpectedAt(const std::vector<std::uint8_t>& bytes, int x, int y, int shift) {
    if (x >= 240) return Rgb16ToRgb32(viewer::kWhitePixel);
    const std::size_t at = 2 * static_cast<std::size_t>(y * 240 + x + shift);
    return Rgb16ToRgb32(viewer::ConvertWord(static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8)));
  }
  bool Shows(const std::vector<std::uint8_t>& bytes, int shift = 0) {
    const QImage picture = Picture();
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        if (picture.pixel(x, y) != ExpectedAt(bytes, x, y, shift)) return false;
      }
    }
    return true;
  }

  // Waits for the next window of the viewer's that is not in before.
  QString AwaitNewWindow(const QStringList& before) {
    QString shown;
    WaitUntil([&] {
      shown = NewWindow(before);
      return !shown.isEmpty();
    });
    return shown;
  }

  QStringList VisibleWindows() {
    return XDoTool({"search", "--onlyvisible", "--pid", QString::number(viewer.processId()), ""})
        .split('\n', Qt::SkipEmptyParts);
  }

  // A window of the viewer's that is shown now and was not before: a dialog.
  QString NewWindow(const QStringList& before) {
    for (const QString& id : VisibleWindows()) {
      if (!before.contains(id)) return id;
    }
    return {};
  }

  QImage Picture() {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, origin.x() + 8, origin.y() + 8, 256, 256)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  TempDir home;
  TempDir files;  // the files a test opens
  QProcess viewer;
  QString window;
  QPoint origin;
};

TEST_F(Program, OpensAFileThroughTheDialogAndDrawsItOnScreen) {
  TempDir dir;
  const auto bytes = CountingBytes(0x20000);  // one whole frame of 256 x 256 words
  OpenThroughDialog(dir.Write("shown.bin", bytes));
  if (HasFatalFailure()) return;
  EXPECT_FALSE(Shows(bytes)) << "drawn before Draw";
  EXPECT_TRUE(DrawAndWaitFor([&] { return Shows(bytes); })) << "the screen does not show the file's words";
  EXPECT_EQ(viewer.state(), QProcess::Running);
}

// Tab from Draw reaches the fine bar third; there Right shifts the picture
// by one small change of two words, and Left shifts it back.
TEST_F(Program, RightAndLeftOnTheFineBarShiftThePicture) {
  const auto bytes = CountingBytes(0x20000);
  OpenAndDraw(bytes);
  if (HasFatalFailure()) return;
  XDoTool({"key", "Tab", "Tab", "Tab", "Right"});
  EXPECT_TRUE(WaitUntil([&] { return Shows(bytes, 2); })) << "Right did not move the fine bar to 2";
  XDoTool({"key", "Left"});
  EXPECT_TRUE(WaitUntil([&] { return Shows(bytes, 0); })) << "Left did not move the fine bar back";
}

// The failure comes straight after the file dialog closed, before the
// window is active again; its box stands centred over the window all the
// same, and OK closes it.
TEST_F(Program, FailureAfterTheDialogIsCentredOverTheWindow) {
  TempDir dir;
  const QStringList before = VisibleWindows();
  OpenThroughDialog((dir.path() / "none.bin").string());
  if (HasFatalFailure()) return;
  const QString box = AwaitNewWindow(before);
  ASSERT_FALSE(box.isEmpty()) << "no message box came up";
  EXPECT_EQ(XDoTool({"getwindowname", box}), "gbaview");
  // Qt leaves room for a window frame of 10 x 40 pixels where it sees none,
  // as here without a window manager; the screen's centre is much further off.
  const QPoint offCentre = Geometry(box).center() - Geometry(window).center();
  EXPECT_LE(std::abs(offCentre.x()), 12) << "the box is " << offCentre.x() << " off the window's centre";
  EXPECT_LE(std::abs(offCentre.y()), 42) << "the box is " << offCentre.y() << " off the window's centre";
  XDoTool({"windowfocus", "--sync", box});
  XDoTool({"key", "Return"});
  EXPECT_TRUE(WaitUntil([&] { return !VisibleWindows().contains(box); })) << "OK did not close the box";
  EXPECT_EQ(viewer.state(), QProcess::Running);
}

// Qt's file dialog keeps its last folder and view in the user's settings
// unless told otherwise; the viewer writes no file at all.
TEST_F(Program, UsingTheFileDialogWritesNoFile) {
  QStringList before;
  ShowTheDialog(before);
  if (HasFatalFailure()) return;
  XDoTool({"key", "Escape"});
  ASSERT_TRUE(WaitUntil([&] { return NewWindow(before).isEmpty(); })) << "the dialog stayed";
  // Once Draw shows the fill colour, the Open that ran the dialog is over.
  const QRgb fill = Rgb16ToRgb32(viewer::kFillPixel);
  ASSERT_TRUE(DrawAndWaitFor([&] { return Picture().pixel(0, 0) == fill; }));

  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
    written.push_back(entry.path().string());
  }
  EXPECT_TRUE(written.empty()) << "the viewer wrote " << ::testing::PrintToString(written);
}

TEST_F(Program, PointingAtAPixelShowsItsPositionAndColourInATooltip) {
  const auto bytes = CountingBytes(0x20000);
  OpenAndDraw(bytes);
  if (HasFatalFailure()) return;
  AtSpi screenReader;
  ASSERT_TRUE(screenReader.Connect()) << "no accessibility bus";

  const auto tip = [&] { return screenReader.Find("tool tip"); };
  const auto picture = [&] { return screenReader.Find("graphic", "Picture"); };
  std::optional<AtSpi::Found> shown;
  MoveTo({8 + 37, 8 + 5});  // pixel 37, 5: word 5 x 240 + 37
  ASSERT_TRUE(WaitUntil([&] { return (shown = tip()).has_value(); })) << "no tooltip came up";
  EXPECT_EQ(shown->name.toStdString(), ReadoutOf(2 * (5 * 240 + 37), bytes));
  ASSERT_TRUE(picture().has_value()) << "the picture is not on the accessibility bus";
  EXPECT_EQ(picture()->description.toStdString(), ReadoutOf(2 * (5 * 240 + 37), bytes));

  // The tooltip follows the pointer to the next pixel at once...
  MoveTo({8 + 38, 8 + 5});
  EXPECT_TRUE(WaitUntil([&] {
    shown = tip();
    return shown && shown->name.toStdString() == ReadoutOf(2 * (5 * 240 + 38), bytes);
  }, 3000)) << (shown ? shown->name.toStdString() : "no tooltip");
  // ...and goes when the pointer leaves the picture.
  MoveTo({8 + 100, 296 + 6});  // over the label
  EXPECT_TRUE(WaitUntil([&] { return !tip().has_value(); }, 5000)) << "the tooltip stayed";
  EXPECT_EQ(picture()->description.toStdString(), "The file's words drawn as colours, row after row");
}

TEST_F(Program, WheelOverThePictureMovesTheCoarseBarAndTakesNoWidth) {
  AtSpi screenReader;
  ASSERT_TRUE(screenReader.Connect()) << "no accessibility bus";
  const QRgb white = Rgb16ToRgb32(viewer::kWhitePixel);
  ASSERT_TRUE(WaitUntil([&] { return Picture().pixel(128, 128) == white; })) << "never painted";
  Click({312 + 50, 112 + 10});  // into the width field, after its text
  XDoTool({"key", "End"});
  XDoTool({"type", "0"});       // 2400, typed but not taken
  const auto label = [&] { return screenReader.Find("label", "0x"); };
  MoveTo({8 + 128, 8 + 128});
  XDoTool({"click", "5"});      // one notch down: the coarse bar moves 3 rows
  std::optional<AtSpi::Found> shown;
  ASSERT_TRUE(WaitUntil([&] { return (shown = label()).has_value(); })) << "no redraw";
  EXPECT_EQ(shown->name.toStdString(), "0x000005A0") << "3 x 240 x 2: the width was not taken";
}

}  // namespace

namespace {

struct Surroundings {
  const char* name;
  std::vector<std::pair<const char*, const char*>> set;  // the rest unset
  const char* named;  // what the line must name
};

void PrintTo(const Surroundings& c, std::ostream* out) { *out << c.name; }

QProcessEnvironment EnvironmentWith(const Surroundings& c) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  for (const auto& [name, value] : c.set) environment.insert(name, value);
  return environment;
}

class ProgramWithoutDisplay : public ::testing::TestWithParam<Surroundings> {};

// No display to be had, or one that no server answers at (nothing listens
// at :9999 here): one line that names the display, and exit code 1 rather
// than Qt's abort.
TEST_P(ProgramWithoutDisplay, SaysSoInOneLineAndStops) {
  QProcess viewer;
  viewer.setProcessEnvironment(EnvironmentWith(GetParam()));
  viewer.start(QStringLiteral(GBAVIEW_EXECUTABLE), {});
  ASSERT_TRUE(viewer.waitForFinished(20000));
  EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(viewer.exitCode(), 1);
  const QString said = QString::fromUtf8(viewer.readAllStandardError()).trimmed();
  EXPECT_FALSE(said.isEmpty());
  EXPECT_FALSE(said.contains('\n')) << said.toStdString();
  EXPECT_TRUE(said.contains("display")) << said.toStdString();
  EXPECT_TRUE(said.contains(GetParam().named)) << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Displays, ProgramWithoutDisplay,
    ::testing::Values(Surroundings{"NoneSet", {}, "DISPLAY"},
                      Surroundings{"NoServerAtDisplay", {{"DISPLAY", ":9999"}}, ":9999"},
                      Surroundings{"NoServerAtDisplayForXcb",
                                   {{"DISPLAY", ":9999"}, {"QT_QPA_PLATFORM", "xcb"}},
                                   ":9999"}),
    [](const auto& test) { return std::string(test.param.name); });

// The check leaves a display that answers alone, also when the platform is
// named outright.
TEST(ProgramWithDisplay, StartsWithThePlatformNamed) {
  QProcess viewer;
  viewer.setProcessEnvironment(EnvironmentWith(
      {"xcb", {{"DISPLAY", qgetenv("DISPLAY").constData()}, {"QT_QPA_PLATFORM", "xcb"}}, ""}));
  viewer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  viewer.start(QStringLiteral(GBAVIEW_EXECUTABLE), {});
  ASSERT_TRUE(viewer.waitForStarted());
  const QString window = XDoTool({"search", "--sync", "--pid", QString::number(viewer.processId()),
                                  "--name", "^Form1$"});
  EXPECT_FALSE(window.isEmpty()) << "no window came up";
  EXPECT_EQ(viewer.state(), QProcess::Running);
  viewer.kill();
  viewer.waitForFinished();
}

}  // namespace
