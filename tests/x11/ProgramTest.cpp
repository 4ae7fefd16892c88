// The built program as a user meets it: started on its own, driven with
// real mouse and key events, and its picture read back from the screen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AtSpi.h"
#include "Frame.h"
#include "Openbox.h"
#include "ReadoutText.h"
#include "RunTool.h"
#include "ScreenChecks.h"
#include "TempDir.h"
#include "TimedInput.h"
#include "X11Windows.h"

using testing_support::CountingBytes;
using testing_support::ReadoutProbes;
using testing_support::ExpectedAt;
using testing_support::kPictureAsAWhole;
using testing_support::Readout;
using testing_support::ReadoutOf;
using testing_support::TempDir;
using testing_support::WaitUntil;

namespace {


// Runs xdotool and returns what it printed, nothing where it failed.
QString XDoTool(const QStringList& arguments) {
  return QString::fromUtf8(testing_support::RunTool(QStringLiteral("xdotool"), arguments).value_or(QByteArray()))
      .trimmed();
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    QProcessEnvironment extra;
    QStringList unset;
    extra.insert(startWith);
    if (scale != 1) extra.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    if (!sessionBus) {
      // As under ssh -X or in a bare X session: no session bus named, and
      // none at its usual place in the runtime folder.
      unset << QStringLiteral("DBUS_SESSION_BUS_ADDRESS");
      extra.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.path().string()));
    }
    if (windowManager) {
      openbox = std::make_unique<Openbox>();
      ASSERT_TRUE(openbox->Start()) << "openbox did not come up (scripts/install-deps installs it)";
    }
    ASSERT_TRUE(testing_support::StartProgram(viewer, GBAVIEW_EXECUTABLE, home.path(), extra, unset));
    window = XDoTool({"search", "--sync", "--name", "^Form1$"}).section('\n', 0, 0);
    ASSERT_FALSE(window.isEmpty());
    // The window manager moves the window into a frame of its own.
    if (windowManager) {
      ASSERT_TRUE(WaitUntil([&] { return Openbox::FrameOf(window.toUInt()) && VisibleWindows().contains(window); }))
          << "the window manager never framed the window";
    }
    origin = Geometry(window).topLeft();
  }

  void TearDown() override {
    viewer.kill();
    viewer.waitForFinished();
    // The next test's window comes up where this one stood. With the
    // pointer left resting on its Open File button, the clicks on Draw after
    // the next dialog closed went unanswered for seconds. (Not --sync: where
    // the pointer is at 0,0 already, xdotool waits for a move that never
    // comes.)
    XDoTool({"mousemove", "0", "0"});
    openbox.reset();
  }

  // A place in the window in its own (logical) pixels, as the screen has it.
  QPoint OnScreen(QPoint inWindow) const {
    return origin + QPoint(qRound(inWindow.x() * scale), qRound(inWindow.y() * scale));
  }
  void MoveTo(QPoint inWindow) { MoveToScreen(OnScreen(inWindow)); }
  void MoveToScreen(QPoint at) {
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
    if (!painted) {
      const QRgb white = testing_support::kScreenWhite;
      ASSERT_TRUE(WaitUntil([&] { return Picture().pixel(128, 128) == white; })) << "never painted";
      painted = true;
    }
    before = VisibleWindows();
    Click({312 + 32, 8 + 12});  // Open File
    QString dialog;
    ASSERT_TRUE(WaitUntil([&] {
      dialog = NewWindow(before);
      return !dialog.isEmpty();
    })) << "no dialog came up";
    XDoTool({"windowfocus", "--sync", dialog});
    // Without a session bus there is no screen reader's view to ask; the
    // keys then go to the window that has the X server's focus.
    if (!sessionBus) {
      ASSERT_TRUE(WaitUntil([&] { return XDoTool({"getwindowfocus"}).trimmed() == dialog; }))
          << "the dialog never took the focus";
      return;
    }
    // The dialog takes keys once its file name field has the focus: the one
    // text field that can have it while the dialog is up.
    AtSpi screenReader;
    ASSERT_TRUE(screenReader.Connect()) << "no accessibility bus";
    ASSERT_TRUE(WaitUntil([&] { return screenReader.FindFocused("text").has_value(); }))
        << "the dialog's file name field never took the focus";
  }

  // Waits until the dialog's name field holds the path typed, where the
  // screen reader's view tells it.
  void ExpectTyped(const std::string& path) {
    if (!sessionBus) return;
    AtSpi screenReader;
    ASSERT_TRUE(screenReader.Connect()) << "no accessibility bus";
    ASSERT_TRUE(WaitUntil([&] { return screenReader.HoldsText("text", QString::fromStdString(path)); }, 5000))
        << "the path typed never arrived in the name field; the text fields hold "
        << screenReader.TextsOf("text").join(QStringLiteral(" | ")).toStdString();
  }

  // Opens path through the real file dialog, typed in as a person would.
  void OpenThroughDialog(const std::string& path) {
    QStringList before;
    ShowTheDialog(before);
    if (HasFatalFailure()) return;
    const QString dialog = NewWindow(before);
    XDoTool({"type", "--delay", "2", QString::fromStdString(path)});
    ExpectTyped(path);
    if (HasFatalFailure()) return;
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

  // Clicks Draw once and waits until drawn() holds.
  template <typename Condition>
  bool DrawAndWaitFor(Condition drawn) {
    Click({312 + 32, 40 + 12});  // Draw
    return WaitUntil(drawn);
  }

  // With the fine bar at shift, the picture starts at word shift.
  bool Shows(const std::vector<std::uint8_t>& bytes, int shift = 0) {
    return testing_support::Shows(Picture(), bytes, static_cast<std::size_t>(shift));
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

  QStringList VisibleWindows() { return ViewableWindowsOf(viewer.processId()); }

  // A window of the viewer's that is shown now and was not before: a dialog.
  QString NewWindow(const QStringList& before) {
    for (const QString& id : VisibleWindows()) {
      if (!before.contains(id)) return id;
    }
    return {};
  }

  // The picture as the screen shows it, in device pixels: 256 x 256 at
  // scale 1.
  QImage Picture() {
    const QPoint corner = OnScreen({8, 8});
    const int side = qRound(256 * scale);
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, corner.x(), corner.y(), side, side)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  double scale = 1;  // QT_SCALE_FACTOR for the viewer
  QProcessEnvironment startWith;  // more of the viewer's environment
  bool sessionBus = true;  // the tests' own, or none at all
  bool windowManager = false;  // openbox, or none as on a bare X server
  std::unique_ptr<Openbox> openbox;
  TempDir home;
  TempDir runtime;  // the runtime folder where there is no session bus
  TempDir files;  // the files a test opens
  QProcess viewer;
  QString window;
  QPoint origin;
  bool painted = false;  // the window has shown its white picture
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

// Open File again offers the file last opened: Enter alone in the dialog
// opens that very file again, as it is now, and no box comes.
TEST_F(Program, EnterAloneInTheDialogOpensTheLastFileAgain) {
  const std::string path = files.Write("again.bin", CountingBytes(0x20000));
  OpenThroughDialog(path);
  if (HasFatalFailure()) return;
  // Other words in the file now, so that the picture shows it was read anew.
  const auto now = testing_support::RandomBytes(0x20000, 777);
  ASSERT_EQ(files.Write("again.bin", now), path);

  // Off Open File first: xdotool's move onto the place the pointer is at
  // already waits in vain for the pointer to get there.
  MoveTo({312 + 32, 112 + 40});
  QStringList before;
  ShowTheDialog(before);
  if (HasFatalFailure()) return;
  const QString dialog = NewWindow(before);
  XDoTool({"key", "Return"});
  ASSERT_TRUE(WaitUntil([&] { return !VisibleWindows().contains(dialog); })) << "the dialog stayed";
  EXPECT_TRUE(DrawAndWaitFor([&] { return Shows(now); })) << "the screen does not show the file as it is now";
  EXPECT_EQ(NewWindow(before), "") << "a box came";
}

// What the window tells the window manager and taskbars to show for it
// (_NET_WM_ICON: width, height, then the pixels as ARGB), or a null image.
QImage WindowIcon(const QString& window) {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return {};
  xcb_connection_t* connection = x11->connection();
  constexpr const char* kIcon = "_NET_WM_ICON";
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(
          connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(kIcon)), kIcon), nullptr),
      &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return {};
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.toUInt()), atom->atom,
                                              XCB_ATOM_CARDINAL, 0, 1 << 16),
                             nullptr),
      &std::free);
  if (!property || property->format != 32) return {};
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
  const int count = xcb_get_property_value_length(property.get()) / 4;
  if (count < 2 || count != 2 + static_cast<int>(values[0] * values[1])) return {};
  QImage icon(static_cast<int>(values[0]), static_cast<int>(values[1]), QImage::Format_ARGB32);
  std::memcpy(icon.bits(), values + 2, icon.sizeInBytes());
  return icon;
}

// The window carries the program's icon, the one its menu entry names.
TEST_F(Program, WindowCarriesTheProgramIcon) {
  const QImage expected = QImage(QStringLiteral(GBAVIEW_ICON)).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(expected.isNull());
  EXPECT_EQ(WindowIcon(window), expected);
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

// What a window manager sends when the user closes a window with its close
// button or Alt+F4: WM_DELETE_WINDOW in a WM_PROTOCOLS message to the
// window. There is no window manager here; the test sends it itself.
bool AskToClose(const QString& window) {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return false;
  xcb_connection_t* connection = x11->connection();
  const auto atom = [connection](const char* name) -> xcb_atom_t {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
  };
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window.toUInt();
  message.type = atom("WM_PROTOCOLS");
  message.data.data32[0] = atom("WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  if (message.type == XCB_ATOM_NONE || message.data.data32[0] == XCB_ATOM_NONE) return false;
  xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&message));
  return xcb_flush(connection) > 0;
}

// A file of 1 GiB, all of it a hole, that the viewer reads at 64 KiB each
// 20 ms a thread (SlowReads): the whole load would take 20 s on 16
// processor threads, and longer on fewer. The program takes events after
// each piece of 4 MiB, 1.3 s a thread.
class ProgramReadingSlowly : public Program {
 protected:
  void SetUp() override {
    slowFile = std::filesystem::canonical(files.path()) / "slow.bin";
    startWith.insert(testing_support::ReadingSlowly(SLOW_READS_LIBRARY, slowFile, std::uintmax_t{1} << 30));
    Program::SetUp();
  }

  // The progress of the load: the one window of the viewer's named with its
  // title while no message box is up.
  QString AwaitProgress() {
    QString shown;
    WaitUntil([&] {
      shown = XDoTool({"search", "--all", "--onlyvisible", "--pid", QString::number(viewer.processId()),
                       "--name", "^gbaview$"});
      return !shown.isEmpty();
    });
    return shown;
  }

  std::filesystem::path slowFile;
};

TEST_F(ProgramReadingSlowly, ClosingTheWindowDuringTheLoadStopsTheReadAndEndsTheProgram) {
  OpenThroughDialog(slowFile.string());
  if (HasFatalFailure()) return;
  const QString progress = AwaitProgress();
  ASSERT_FALSE(progress.isEmpty()) << "no progress came up";
  ASSERT_TRUE(AskToClose(window));
  ASSERT_TRUE(viewer.waitForFinished(10000)) << "the window stayed and the read went on";
  EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(viewer.exitCode(), 0);
}

// The progress takes the keyboard as it comes up, as the file dialog did.
TEST_F(ProgramReadingSlowly, EscapeCancelsTheLoadAndLeavesNoData) {
  OpenThroughDialog(slowFile.string());
  if (HasFatalFailure()) return;
  const QString progress = AwaitProgress();
  ASSERT_FALSE(progress.isEmpty()) << "no progress came up";
  ASSERT_TRUE(WaitUntil([&] { return XDoTool({"getwindowfocus"}) == progress; }, 10000))
      << "the progress never took the keyboard";
  XDoTool({"key", "Escape"});
  ASSERT_TRUE(WaitUntil([&] { return !VisibleWindows().contains(progress); }, 10000))
      << "the progress stayed and the read went on";
  const QRgb fill = testing_support::kScreenFill;
  EXPECT_TRUE(DrawAndWaitFor([&] { return Picture().pixel(0, 0) == fill; })) << "not drawn without data";
  EXPECT_EQ(viewer.state(), QProcess::Running);
}

// The files in a folder and below it.
std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    found.push_back(entry.path().string());
  }
  return found;
}

// The processes that carry HOME=home in their environment, as whatever the
// viewer started does, by id with their command lines.
std::vector<std::pair<pid_t, std::string>> ProcessesWithHome(const std::filesystem::path& home) {
  const std::string mark = "HOME=" + home.string();
  std::vector<std::pair<pid_t, std::string>> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto read = [&](const char* file) {
      std::ifstream in(entry.path() / file, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string environment = '\0' + read("environ") + '\0';
    if (environment.find('\0' + mark + '\0') == std::string::npos) continue;
    std::string command = read("cmdline");
    std::replace(command.begin(), command.end(), '\0', ' ');
    found.emplace_back(static_cast<pid_t>(std::stol(name)), command);
  }
  return found;
}

// Started with the tests' session bus, or with none at all, where D-Bus
// would start a bus of its own: the viewer writes no file, neither in the
// home nor in the runtime folder (Qt's file dialog keeps its last folder
// and view in the user's settings unless told otherwise), and once it has
// ended nothing it started is left running.
class ProgramOnSession : public Program, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    sessionBus = GetParam();
    Program::SetUp();
  }
};

TEST_P(ProgramOnSession, WritesNoFileAndLeavesNothingRunning) {
  QStringList before;
  ShowTheDialog(before);
  if (HasFatalFailure()) return;
  XDoTool({"key", "Escape"});
  ASSERT_TRUE(WaitUntil([&] { return NewWindow(before).isEmpty(); })) << "the dialog stayed";
  // Once Draw shows the fill colour, the Open that ran the dialog is over.
  const QRgb fill = testing_support::kScreenFill;
  ASSERT_TRUE(DrawAndWaitFor([&] { return Picture().pixel(0, 0) == fill; }))
      << "the screen never showed the fill colour";
  viewer.terminate();
  ASSERT_TRUE(viewer.waitForFinished(10000)) << "the viewer did not end when asked";

  std::vector<std::string> written = FilesIn(home.path());
  for (std::string& file : FilesIn(runtime.path())) written.push_back(std::move(file));
  EXPECT_TRUE(written.empty()) << "the viewer wrote " << ::testing::PrintToString(written);
  const auto left = ProcessesWithHome(home.path());
  std::vector<std::string> commands;
  for (const auto& [pid, command] : left) {
    commands.push_back(command);
    ::kill(pid, SIGKILL);
  }
  EXPECT_TRUE(commands.empty()) << "left running: " << ::testing::PrintToString(commands);
}

INSTANTIATE_TEST_SUITE_P(Buses, ProgramOnSession, ::testing::Bool(),
                         [](const auto& test) { return std::string(test.param ? "TestsBus" : "NoSessionBus"); });

TEST_F(Program, PointingAtAPixelShowsItsPositionAndColourInATooltipThatFollows) {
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
  // ...stays up over a notch of the real wheel and tells the pixel now
  // drawn there, 3 rows on, as after a key that moves the picture...
  XDoTool({"click", "5"});
  EXPECT_TRUE(WaitUntil([&] {
    shown = tip();
    return shown && shown->name == Readout(2 * (8 * 240 + 38), bytes);
  }, 5000)) << (shown ? shown->name.toStdString() : "the tooltip went");
  // ...and goes when the pointer leaves the picture.
  MoveTo({8 + 100, 296 + 6});  // over the label
  EXPECT_TRUE(WaitUntil([&] { return !tip().has_value(); }, 5000)) << "the tooltip stayed";
  EXPECT_EQ(picture()->description.toStdString(), kPictureAsAWhole);
}

// A pointer that comes to the picture with no move of its own rests there
// as one that moved in does: the description tells the pixel, and a
// tooltip comes up. The X server tells the window only that the pointer
// entered it, at its place, when the window is moved under a resting
// pointer, and when the pointer comes back from another window to where
// it last was in this one (Qt drops a move to the place it saw last).
class ArrivalOnX11 : public Program, public ::testing::WithParamInterface<bool> {
 protected:
  std::string Description() {
    const auto picture = screenReader.Find("graphic", "Picture");
    return picture ? picture->description.toStdString() : std::string();
  }
  AtSpi screenReader;
};

TEST_P(ArrivalOnX11, APointerThatArrivesWithoutAMoveGetsTheReadout) {
  const bool windowMoves = GetParam();
  const auto bytes = CountingBytes(0x20000);
  OpenAndDraw(bytes);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(screenReader.Connect()) << "no accessibility bus";
  const QPoint pixel{8 + 37, 8 + 5};  // word 5 x 240 + 37
  const std::string expected = ReadoutOf(2 * (5 * 240 + 37), bytes);
  const auto tip = [&] { return screenReader.Find("tool tip"); };
  const QPoint elsewhere = origin + QPoint(500, 400);  // right of and below the window
  if (!windowMoves) {
    MoveTo(pixel);
    ASSERT_TRUE(WaitUntil([&] { return tip().has_value(); })) << "no tooltip came up";
    ASSERT_EQ(Description(), expected);
  }
  MoveToScreen(elsewhere);
  ASSERT_TRUE(WaitUntil([&] { return Description() == kPictureAsAWhole; }, 5000)) << Description();
  ASSERT_TRUE(WaitUntil([&] { return !tip().has_value(); }, 5000)) << "the tooltip stayed";

  if (windowMoves) {
    const QPoint place = elsewhere - pixel;
    XDoTool({"windowmove", "--sync", window, QString::number(place.x()), QString::number(place.y())});
    ASSERT_TRUE(WaitUntil([&] { return Geometry(window).topLeft() == place; })) << "the window did not move";
    origin = place;
  } else {
    MoveTo(pixel);
  }
  EXPECT_TRUE(WaitUntil([&] { return Description() == expected; }, 3000)) << Description();
  std::optional<AtSpi::Found> shown;
  ASSERT_TRUE(WaitUntil([&] { return (shown = tip()).has_value(); }, 5000)) << "no tooltip came up";
  EXPECT_EQ(shown->name.toStdString(), expected);
}

INSTANTIATE_TEST_SUITE_P(Arrivals, ArrivalOnX11, ::testing::Bool(), [](const auto& test) {
  return std::string(test.param ? "WindowMovedUnderThePointer" : "BackToTheSamePixelFromElsewhere");
});

TEST_F(Program, WheelOverThePictureMovesTheCoarseBarAndTakesNoWidth) {
  AtSpi screenReader;
  ASSERT_TRUE(screenReader.Connect()) << "no accessibility bus";
  const QRgb white = testing_support::kScreenWhite;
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

// A screen reader meets the window as a frame named by its caption, with
// every control under it, in Qt's own tree: between them only the unnamed
// layers Qt's scrolling puts in (fillers), each of which lists what it
// leads to, so that walking up from any control leads back to that frame,
// and the control stands among its parent's children at every step. Where
// the window is made smaller than its controls, the scroll bars it shows
// join them.
TEST_F(Program, ScreenReaderMeetsEveryControlUnderAFrameNamedForm1) {
  AtSpi screenReader;
  ASSERT_TRUE(screenReader.Connect()) << "no accessibility bus";
  std::optional<AtSpi::Found> frame;
  ASSERT_TRUE(WaitUntil([&] { return (frame = screenReader.Find("frame", "Form1")).has_value(); }))
      << "no frame named Form1";
  EXPECT_EQ(frame->name.toStdString(), "Form1");
  const auto top = screenReader.Parent(frame->node);
  ASSERT_TRUE(top.has_value());
  EXPECT_EQ(screenReader.RoleName(*top).toStdString(), "application");

  // What a screen reader walking down from the frame meets, layers left
  // out; and the layers it passes on the way, which are unnamed fillers.
  std::vector<std::string> layers;
  std::vector<AtSpi::Node> met;
  const std::function<void(const AtSpi::Node&, int)> walk = [&](const AtSpi::Node& node, int depth) {
    for (const AtSpi::Node& child : screenReader.Children(node)) {
      if (screenReader.RoleName(child) == QLatin1String("filler") && depth < 6) {
        layers.push_back((screenReader.RoleName(child) + " \"" + screenReader.Name(child) + "\"").toStdString());
        walk(child, depth + 1);
      } else {
        met.push_back(child);
      }
    }
  };
  const auto under = [&] {
    layers.clear();
    met.clear();
    walk(frame->node, 0);
    std::vector<std::string> named;
    for (const AtSpi::Node& node : met) {
      named.push_back((screenReader.RoleName(node) + " \"" + screenReader.Name(node) + "\"").toStdString());
    }
    return named;
  };
  // From any control up to the frame: the control, and each layer on the
  // way, stands among the children of its parent.
  const auto leadsToTheFrame = [&](const AtSpi::Node& control) {
    AtSpi::Node at = control;
    for (int step = 0; step < 8; ++step) {
      const auto parent = screenReader.Parent(at);
      if (!parent) return ::testing::AssertionFailure() << "no parent at step " << step;
      if (!screenReader.Children(*parent).contains(at)) {
        return ::testing::AssertionFailure() << "not among its parent's children at step " << step;
      }
      if (*parent == frame->node) return ::testing::AssertionSuccess();
      at = *parent;
    }
    return ::testing::AssertionFailure() << "the frame is not reached";
  };
  const std::vector<std::string> controls = {
      "graphic \"Picture\"",           "push button \"Open File\"", "push button \"Draw\"",
      "label \"Label1\"",              "scroll bar \"Coarse offset\"", "text \"Row width\"",
      "scroll bar \"Fine offset\""};
  EXPECT_EQ(under(), controls);
  for (const std::string& layer : layers) EXPECT_EQ(layer, "filler \"\"") << "a layer is told as more than that";
  for (const AtSpi::Node& control : std::vector<AtSpi::Node>(met)) {
    EXPECT_TRUE(leadsToTheFrame(control)) << screenReader.Name(control).toStdString();
  }

  XDoTool({"windowsize", window, "200", "150"});
  std::vector<std::string> withBars = controls;
  withBars.insert(withBars.end(), {"scroll bar \"\"", "scroll bar \"\""});
  EXPECT_TRUE(WaitUntil([&] { return under() == withBars; }, 5000))
      << ::testing::PrintToString(under());
  for (const AtSpi::Node& control : std::vector<AtSpi::Node>(met)) {
    EXPECT_TRUE(leadsToTheFrame(control)) << screenReader.RoleName(control).toStdString();
  }
}

// A person who presses Enter in the file dialog and acts at once: the path
// was typed into the dialog's name field, which has its completion list up
// as it is typed; then Enter, and a set time after the dialog has left the
// screen, a click on Draw, or Tab and Space, which take the focus from Open
// File on to Draw and press it. Every one of the tries in a row draws the
// file just opened. No try is made again. Under a window manager the
// dialog leaves the screen with the manager's frame of it, which goes once
// the manager has heard that the dialog went; and keys reach the window
// once the manager has handed the keyboard back to it, which it does just
// as late: until then they go to the manager.
struct RightAfterTheDialog {
  const char* name;
  bool windowManager;
  std::chrono::milliseconds after;  // from the dialog's going to the input
  enum { kClickOnDraw, kTabAndSpace } input;
};

void PrintTo(const RightAfterTheDialog& c, std::ostream* out) { *out << c.name; }

class ProgramRightAfterTheDialog : public Program, public ::testing::WithParamInterface<RightAfterTheDialog> {
 protected:
  void SetUp() override {
    windowManager = GetParam().windowManager;
    Program::SetUp();
  }

  // A window of the viewer's besides the window and the dialog: the
  // completion list, Qt's popup, which holds the server's pointer and
  // keyboard while it is up.
  bool CompletionListUp(const QStringList& before, const QString& dialog) {
    for (const QString& id : VisibleWindows()) {
      if (id != dialog && !before.contains(id)) return true;
    }
    return false;
  }
};

constexpr int kTries = 30;

TEST_P(ProgramRightAfterTheDialog, DrawsTheFileAtEveryTry) {
  const RightAfterTheDialog& c = GetParam();
  TimedInput input;
  ASSERT_TRUE(input.Connected()) << "no XTEST on the tests' X server";
  const auto main = static_cast<std::uint32_t>(window.toUInt());
  ASSERT_TRUE(input.Watch(main));
  int lost = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    SCOPED_TRACE(::testing::Message() << "try " << attempt + 1);
    const auto bytes = testing_support::RandomBytes(0x20000, static_cast<unsigned>(attempt + 1));
    const std::string path = files.Write("try" + std::to_string(attempt + 1) + ".bin", bytes);
    QStringList before;
    ShowTheDialog(before);
    if (HasFatalFailure()) return;
    const auto dialog = static_cast<std::uint32_t>(NewWindow(before).toUInt());
    ASSERT_TRUE(input.Watch(dialog));
    const std::uint32_t frame = windowManager ? Openbox::FrameOf(dialog) : 0;
    if (windowManager) {
      ASSERT_TRUE(frame != 0 && input.Watch(frame)) << "the dialog stands in no frame";
    }
    // The dialog names the file opened last; a person selects it and types
    // over it.
    XDoTool({"key", "ctrl+a"});
    XDoTool({"type", "--delay", "2", QString::fromStdString(path)});
    ExpectTyped(path);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitUntil([&] { return CompletionListUp(before, QString::number(dialog)); }))
        << "no completion list came up";
    input.MoveTo(OnScreen({312 + 32, 40 + 12}));  // over Draw, where the dialog may stand still
    ASSERT_TRUE(input.Key(XK_Return));
    ASSERT_TRUE(input.AwaitUnmap(dialog)) << "the dialog stayed";
    if (frame) {
      ASSERT_TRUE(input.AwaitUnmap(frame)) << "the dialog's frame stayed";
    }
    if (c.input == RightAfterTheDialog::kClickOnDraw) {
      TimedInput::Pause(c.after);
      input.Click();
    } else {
      if (windowManager) {
        ASSERT_TRUE(input.AwaitFocus(main)) << "the keyboard never came back to the window";
      }
      TimedInput::Pause(c.after);
      ASSERT_TRUE(input.Key(XK_Tab));
      ASSERT_TRUE(input.Key(XK_space));
    }
    const bool answered = WaitUntil([&] { return Shows(bytes); }, 5000);
    if (!answered) ++lost;
    EXPECT_TRUE(answered) << "not drawn (" << lost << " of " << attempt + 1 << " tries so far)";
  }
}

using std::chrono_literals::operator""ms;
INSTANTIATE_TEST_SUITE_P(
    Inputs, ProgramRightAfterTheDialog,
    ::testing::Values(
        RightAfterTheDialog{"ClickAt0msNoWindowManager", false, 0ms, RightAfterTheDialog::kClickOnDraw},
        RightAfterTheDialog{"ClickAfter10msNoWindowManager", false, 10ms, RightAfterTheDialog::kClickOnDraw},
        RightAfterTheDialog{"ClickAfter10msOpenbox", true, 10ms, RightAfterTheDialog::kClickOnDraw},
        RightAfterTheDialog{"KeysAt0msNoWindowManager", false, 0ms, RightAfterTheDialog::kTabAndSpace},
        RightAfterTheDialog{"KeysAt0msOpenbox", true, 0ms, RightAfterTheDialog::kTabAndSpace}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace

namespace {

struct Surroundings {
  const char* name;
  std::vector<std::pair<const char*, const char*>> set;  // the rest unset; "{live}" is the tests' display
  std::vector<const char*> says;  // what the line must say
  const char* saysNot;            // and what it must not
};

void PrintTo(const Surroundings& c, std::ostream* out) { *out << c.name; }

QProcessEnvironment EnvironmentWith(const Surroundings& c) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  for (const auto& [name, value] : c.set) {
    environment.insert(name, value == std::string_view("{live}") ? qEnvironmentVariable("DISPLAY") : value);
  }
  return environment;
}

class ProgramThatCannotStart : public ::testing::TestWithParam<Surroundings> {};

// No display to be had, one that no server answers at (nothing listens at
// :9999 here), or a live display and a platform plugin that does not
// exist: one line that gives the cause, and exit code 1 rather than Qt's
// abort. Only where the display is the cause does the line blame it.
TEST_P(ProgramThatCannotStart, SaysWhyInOneLineAndStops) {
  QProcess viewer;
  viewer.setProcessEnvironment(EnvironmentWith(GetParam()));
  viewer.start(QStringLiteral(GBAVIEW_EXECUTABLE), {});
  ASSERT_TRUE(viewer.waitForFinished(20000)) << "the viewer did not end";
  EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(viewer.exitCode(), 1);
  const QString said = QString::fromUtf8(viewer.readAllStandardError()).trimmed();
  EXPECT_TRUE(said.startsWith("gbaview: ")) << said.toStdString();
  EXPECT_FALSE(said.contains('\n')) << said.toStdString();
  for (const char* words : GetParam().says) EXPECT_TRUE(said.contains(words)) << said.toStdString();
  EXPECT_FALSE(said.contains(GetParam().saysNot)) << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ProgramThatCannotStart,
    ::testing::Values(
        Surroundings{"NoneSet", {}, {"no display", "DISPLAY"}, "plugin"},
        Surroundings{"NoServerAtDisplay", {{"DISPLAY", ":9999"}},
                     {"the display cannot be reached", ":9999"}, "plugin"},
        Surroundings{"NoServerAtDisplayForXcb", {{"DISPLAY", ":9999"}, {"QT_QPA_PLATFORM", "xcb"}},
                     {"the display cannot be reached", ":9999"}, "plugin"},
        Surroundings{"NoSuchPlatformPlugin", {{"DISPLAY", "{live}"}, {"QT_QPA_PLATFORM", "nosuchplugin"}},
                     {"Could not find the Qt platform plugin \"nosuchplugin\"",
                      "no Qt platform plugin could be initialized"},
                     "the display cannot be reached"}),
    [](const auto& test) { return std::string(test.param.name); });

// The check leaves a display that answers alone, also when the platform is
// named outright.
TEST(ProgramWithDisplay, StartsWithThePlatformNamed) {
  QProcess viewer;
  viewer.setProcessEnvironment(EnvironmentWith({"xcb", {{"DISPLAY", "{live}"}, {"QT_QPA_PLATFORM", "xcb"}}, {}, ""}));
  viewer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  viewer.start(QStringLiteral(GBAVIEW_EXECUTABLE), {});
  ASSERT_TRUE(viewer.waitForStarted()) << "the viewer did not start";
  const QString window = XDoTool({"search", "--sync", "--pid", QString::number(viewer.processId()),
                                  "--name", "^Form1$"});
  EXPECT_FALSE(window.isEmpty()) << "no window came up";
  EXPECT_EQ(viewer.state(), QProcess::Running);
  viewer.kill();
  viewer.waitForFinished();
}

// The line the program writes when started with arguments, which name
// what it ignored.
std::string IgnoredLine(const std::string& named) {
  return "gbaview: takes no arguments and ignored " + named + "; open a file with Open File, or drop it on the window";
}

// The lines of what the program wrote that are its own.
std::string OwnLines(const QByteArray& written) {
  std::string own;
  for (const QByteArray& line : written.split('\n')) {
    if (line.startsWith("gbaview: ")) own += line.toStdString() + "\n";
  }
  return own;
}

// Started with arguments, which it has no use for: the window comes up all
// the same, one line on stderr names what was left after Qt took its own
// options and tells how a file is opened, and the program ends with exit
// code 0 when its window is closed. Qt's options alone draw no line.
struct StartedWith {
  const char* name;
  QStringList arguments;  // "{live}" is the tests' display
  const char* named;      // what the line names, or nothing for no line
};

void PrintTo(const StartedWith& c, std::ostream* out) { *out << c.name; }

class ProgramStartedWith : public ::testing::TestWithParam<StartedWith> {};

TEST_P(ProgramStartedWith, ShowsTheWindowAndNamesWhatItIgnoredInOneLine) {
  QStringList arguments = GetParam().arguments;
  arguments.replaceInStrings(QStringLiteral("{live}"), qEnvironmentVariable("DISPLAY"));
  QProcess viewer;
  viewer.setProcessEnvironment(EnvironmentWith({"live", {{"DISPLAY", "{live}"}}, {}, ""}));
  viewer.start(QStringLiteral(GBAVIEW_EXECUTABLE), arguments);
  ASSERT_TRUE(viewer.waitForStarted()) << "the viewer did not start";
  const QString window = XDoTool({"search", "--sync", "--onlyvisible", "--pid", QString::number(viewer.processId()),
                                  "--name", "^Form1$"});
  EXPECT_FALSE(window.isEmpty()) << "no window came up";
  EXPECT_EQ(viewer.state(), QProcess::Running);
  ASSERT_TRUE(!window.isEmpty() && AskToClose(window));
  ASSERT_TRUE(viewer.waitForFinished(10000)) << "the window stayed";
  EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(viewer.exitCode(), 0);
  // All that it said of its own in its run, whatever Qt added.
  const std::string expected = GetParam().named[0] == '\0' ? std::string() : IgnoredLine(GetParam().named) + "\n";
  EXPECT_EQ(OwnLines(viewer.readAllStandardError()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ProgramStartedWith,
    ::testing::Values(StartedWith{"Help", {"--help"}, "--help"}, StartedWith{"AFile", {"file.bin"}, "file.bin"},
                      StartedWith{"QtsPlatformAndAFile", {"-platform", "xcb", "my file.bin", "-v"},
                                  "\"my file.bin\" -v"},
                      StartedWith{"QtsPlatformAlone", {"-platform", "xcb"}, ""},
                      StartedWith{"QtsOwnOptionsAlone", {"--platform", "xcb", "-style", "Fusion", "-display", "{live}"},
                                  ""}),
    [](const auto& test) { return std::string(test.param.name); });

// In a locale whose characters are not UTF-8, which Qt switches away from
// with some lines of warning, the program has taken a UTF-8 one before Qt
// looks: its one line is all that it writes. The locale's own variables
// are set as named; the rest are unset.
struct Locale {
  const char* name;
  std::vector<std::pair<const char*, const char*>> set;
};

void PrintTo(const Locale& c, std::ostream* out) { *out << c.name; }

class ProgramInLocale : public ::testing::TestWithParam<Locale> {};

TEST_P(ProgramInLocale, WritesItsOneLineAlone) {
  QProcessEnvironment environment = EnvironmentWith({"live", {{"DISPLAY", "{live}"}}, {}, ""});
  for (const QString& name : environment.keys()) {
    if (name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE") || name.startsWith(QLatin1String("LC_"))) {
      environment.remove(name);
    }
  }
  for (const auto& [name, value] : GetParam().set) environment.insert(name, value);
  QProcess viewer;
  viewer.setProcessEnvironment(environment);
  viewer.start(QStringLiteral(GBAVIEW_EXECUTABLE), {QStringLiteral("file.bin")});
  ASSERT_TRUE(viewer.waitForStarted()) << "the viewer did not start";
  const QString window = XDoTool({"search", "--sync", "--onlyvisible", "--pid", QString::number(viewer.processId()),
                                  "--name", "^Form1$"});
  ASSERT_FALSE(window.isEmpty()) << "no window came up";
  ASSERT_TRUE(AskToClose(window));
  ASSERT_TRUE(viewer.waitForFinished(10000)) << "the window stayed";
  EXPECT_EQ(viewer.exitCode(), 0);
  EXPECT_EQ(viewer.readAllStandardError().toStdString(), IgnoredLine("file.bin") + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Locales, ProgramInLocale,
    ::testing::Values(Locale{"NoneSet", {}}, Locale{"PlainC", {{"LC_ALL", "C"}}},
                      Locale{"PosixCharacters", {{"LANG", "C.UTF-8"}, {"LC_CTYPE", "POSIX"}}},
                      Locale{"NotInstalled", {{"LANG", "xx_YY.UTF-8"}}},
                      Locale{"CharactersNotInstalled", {{"LC_ALL", "en_US.ISO-8859-1"}}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace

namespace {

// The viewer on a scaled display (QT_SCALE_FACTOR): resting the pointer on
// any screen pixel of the picture names the word whose colour is on that
// screen pixel, read back from the screen.
class ScaledProgram : public Program, public ::testing::WithParamInterface<double> {
 protected:
  void SetUp() override {
    scale = GetParam();
    Program::SetUp();
  }
};


TEST_P(ScaledProgram, ReadoutNamesTheColourOnTheScreenPixelUnderThePointer) {
  const std::vector<std::uint8_t> bytes = testing_support::RandomBytes(0x20000, 14);
  OpenThroughDialog(files.Write("random.bin", bytes));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(DrawAndWaitFor([&] { return Picture().pixel(0, 0) == ExpectedAt(bytes, 0, 0, 0); }))
      << "not drawn";
  const QImage shown = Picture();
  const int last = shown.width() - 1;
  AtSpi screenReader;
  ASSERT_TRUE(screenReader.Connect()) << "no accessibility bus";
  const auto description = [&] {
    const auto picture = screenReader.Find("graphic", "Picture");
    return picture ? picture->description : QString();
  };

  const std::vector<QPoint> probes = ReadoutProbes(shown, scale);
  ASSERT_GE(probes.size(), 24u);

  const QRegularExpression readout("^0x([0-9A-F]{8}): colour 0x([0-9A-F]{4})");
  for (const QPoint& probe : probes) {
    SCOPED_TRACE(::testing::Message() << "screen pixel " << probe.x() << "," << probe.y()
                                      << " of the picture at scale " << scale);
    MoveTo({8 + 100, 296 + 6});  // off the picture, over the label
    ASSERT_TRUE(WaitUntil([&] { return description() == kPictureAsAWhole; }, 5000))
        << "the description never went back to the picture as a whole";
    MoveToScreen(OnScreen({8, 8}) + probe);
    QString said;
    ASSERT_TRUE(WaitUntil([&] { return (said = description()) != kPictureAsAWhole; }, 5000))
        << "no readout";
    const QRgb colour = shown.pixel(probe);
    if (colour == testing_support::kScreenWhite) {
      EXPECT_EQ(said.toStdString(), "Not drawn yet");
      continue;
    }
    const auto match = readout.match(said);
    ASSERT_TRUE(match.hasMatch()) << said.toStdString();
    const auto word = static_cast<std::uint16_t>(match.captured(2).toUInt(nullptr, 16));
    EXPECT_EQ(testing_support::ScreenColour(word), colour) << said.toStdString();
    const std::size_t position = match.captured(1).toULongLong(nullptr, 16);
    ASSERT_LT(position + 1, bytes.size());
    EXPECT_EQ((bytes[position] | bytes[position + 1] << 8) & 0x7FFF, word) << "the word at its position";
  }

  // The last screen pixel of the last drawn column on the last row: a
  // tooltip comes up there and says the same.
  MoveTo({8 + 100, 296 + 6});
  const int lastDrawn = qRound(240 * scale) - 1;
  MoveToScreen(OnScreen({8, 8}) + QPoint(lastDrawn, last));
  std::optional<AtSpi::Found> tip;
  ASSERT_TRUE(WaitUntil([&] { return (tip = screenReader.Find("tool tip")).has_value(); }))
      << "no tooltip";
  EXPECT_EQ(tip->name.toStdString(), description().toStdString());
  EXPECT_TRUE(readout.match(tip->name).hasMatch()) << tip->name.toStdString();
}

// The last device row of the picture goes to the control around the
// picture at a scale of 2 (and from Qt 6.8 at 1.5 too), which passes it on
// to the readout. A move from there straight on to the fine bar below,
// another control inside that one, ends the readout all the same.
TEST_P(ScaledProgram, AMoveFromThePicturesLastDeviceRowOnToTheFineBarEndsTheReadout) {
  const auto bytes = CountingBytes(0x20000);
  OpenThroughDialog(files.Write("counting.bin", bytes));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(DrawAndWaitFor([&] { return Picture().pixel(0, 0) == ExpectedAt(bytes, 0, 0, 0); }))
      << "not drawn";
  AtSpi screenReader;
  ASSERT_TRUE(screenReader.Connect()) << "no accessibility bus";
  const auto description = [&] {
    const auto picture = screenReader.Find("graphic", "Picture");
    return picture ? picture->description.toStdString() : std::string();
  };
  const int lastRow = qRound(256 * scale) - 1;
  MoveToScreen(OnScreen({8, 8}) + QPoint(qRound(100 * scale), lastRow));
  ASSERT_TRUE(WaitUntil([&] { return description() == ReadoutOf(2 * (255 * 240 + 100), bytes); }, 5000))
      << description();
  MoveTo({8 + 128, 272 + 8});  // the fine bar, in one move
  EXPECT_TRUE(WaitUntil([&] { return description() == kPictureAsAWhole; }, 5000)) << description();
  EXPECT_TRUE(WaitUntil([&] { return !screenReader.Find("tool tip").has_value(); }, 5000)) << "the tooltip stayed";
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledProgram, ::testing::Values(1.5, 2.0),
                         [](const auto& test) { return test.param == 2 ? std::string("x2") : std::string("x1_5"); });

}  // namespace
