// The built program on native Wayland, as a user of a Wayland desktop meets
// it: Qt's wayland platform, a compositor that places the windows itself,
// pointer and keys from input devices, and the picture read back from what
// the compositor shows.
#include <gtest/gtest.h>

#include <QProcess>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "AtSpi.h"
#include "ScreenChecks.h"
#include "Sway.h"
#include "TempDir.h"
#include "VirtualInput.h"

using testing_support::CountingBytes;
using testing_support::Readout;
using testing_support::Shows;
using testing_support::TempDir;
using testing_support::WaitUntil;

namespace {

constexpr QPoint kOpenFile{312 + 32, 8 + 12};
constexpr QPoint kDraw{312 + 32, 40 + 12};
constexpr QPoint kPicture{8, 8};
constexpr QPoint kCoarseThumb{273 + 8, 8 + 26};  // the thumb at the bar's top
constexpr QPoint kBackground{300, 200};          // no control there

class ProgramOnWayland : public ::testing::Test {
 protected:
  void SetUp() override {
    QProcessEnvironment wayland = startWith;
    wayland.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // The compositor's runtime folder may belong to another user; the
    // viewer's is its own.
    wayland.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.path().string()));
    ASSERT_TRUE(testing_support::StartProgram(viewer, GBAVIEW_EXECUTABLE, home.path(), wayland));
    ASSERT_TRUE(screenReader.Connect()) << "no accessibility bus";
    std::optional<ShownWindow> form;
    ASSERT_TRUE(WaitUntil([&] { return (form = Shown("Form1")).has_value(); })) << "no window came up";
    origin = form->content.topLeft();
    // Clicks are lost until the window has painted itself once.
    const QRgb white = testing_support::kScreenWhite;
    ASSERT_TRUE(WaitUntil([&] { return Picture().pixel(128, 128) == white; })) << "never painted";
  }

  void TearDown() override {
    viewer.kill();
    viewer.waitForFinished();
    TheInput().MoveTo({0, 0});  // off where the next test's window comes up
  }

  // The viewer's window of that title, once the compositor shows it.
  std::optional<ShownWindow> Shown(const QString& title) {
    for (const ShownWindow& window : WindowsOf(viewer.processId())) {
      if (window.title == title) return window;
    }
    return std::nullopt;
  }
  // A window of the viewer's besides the main window: a dialog.
  std::optional<ShownWindow> Dialog() {
    for (const ShownWindow& window : WindowsOf(viewer.processId())) {
      if (window.title != QLatin1String("Form1")) return window;
    }
    return std::nullopt;
  }

  void MoveTo(QPoint inWindow) { TheInput().MoveTo(origin + inWindow); }
  void Click(QPoint inWindow) {
    MoveTo(inWindow);
    TheInput().Press();
    TheInput().Release();
  }

  QImage Picture() { return Screenshot(QRect(origin + kPicture, QSize(256, 256))); }

  // Opens path through the real file dialog, typed in as a person would
  // once the dialog has come up and its name field has the keyboard focus.
  // Every key is typed once and Return pressed once: a key lost is a fault.
  void OpenThroughDialog(const std::string& path) {
    const QString name = QString::fromStdString(path);
    Click(kOpenFile);
    ASSERT_TRUE(WaitUntil([&] { return Dialog().has_value(); })) << "no dialog came up";
    // The one text field that can have the focus while the dialog is up.
    ASSERT_TRUE(WaitUntil([&] { return screenReader.FindFocused(QStringLiteral("text")).has_value(); }))
        << "the dialog's file name field never took the focus";
    ASSERT_TRUE(TheInput().TypeText(name)) << "the name has a character that no key types";
    ASSERT_TRUE(WaitUntil([&] { return screenReader.HoldsText(QStringLiteral("text"), name); }, 3000))
        << "the file name never arrived in the dialog";
    ASSERT_TRUE(TheInput().PressKey("Return"));
    // A message box may come up as soon as the dialog has gone.
    ASSERT_TRUE(WaitUntil([&] {
      const auto dialog = Dialog();
      return !dialog || dialog->title == QLatin1String("gbaview");
    })) << "the dialog stayed";
  }

  // Clicks Draw once and waits until drawn() holds: a click lost after the
  // dialog closed is a click the user would have lost too.
  template <typename Condition>
  bool DrawAndWaitFor(Condition drawn) {
    Click(kDraw);
    return WaitUntil(drawn, 5000);
  }

  void OpenAndDraw(const std::vector<std::uint8_t>& bytes) {
    OpenThroughDialog(files.Write("shown.bin", bytes));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(DrawAndWaitFor([&] { return Shows(Picture(), bytes); }))
        << "the screen does not show the file's words";
  }

  QProcessEnvironment startWith;  // more of the viewer's environment
  AtSpi screenReader;
  TempDir home;
  TempDir runtime;
  TempDir files;
  QProcess viewer;
  QPoint origin;
};

TEST_F(ProgramOnWayland, OpensAFileThroughTheDialogAndDrawsItOnScreen) {
  const auto bytes = CountingBytes(0x20000);
  OpenThroughDialog(files.Write("shown.bin", bytes));
  if (HasFatalFailure()) return;
  EXPECT_FALSE(Shows(Picture(), bytes)) << "drawn before Draw";
  EXPECT_TRUE(DrawAndWaitFor([&] { return Shows(Picture(), bytes); }))
      << "the screen does not show the file's words";
  EXPECT_EQ(viewer.state(), QProcess::Running);
}

TEST_F(ProgramOnWayland, RestingOnAPixelShowsItsPositionAndColour) {
  const auto bytes = CountingBytes(0x20000);
  OpenAndDraw(bytes);
  if (HasFatalFailure()) return;
  std::optional<AtSpi::Found> tip;
  MoveTo(kPicture + QPoint(37, 5));  // word 5 x 240 + 37
  ASSERT_TRUE(WaitUntil([&] { return (tip = screenReader.Find("tool tip")).has_value(); }))
      << "no tooltip came up";
  const QString first = Readout(2 * (5 * 240 + 37), bytes);
  EXPECT_EQ(tip->name.toStdString(), first.toStdString());
  const auto picture = screenReader.Find("graphic", "Picture");
  ASSERT_TRUE(picture.has_value()) << "the picture is not on the accessibility bus";
  EXPECT_EQ(picture->description.toStdString(), first.toStdString());

  // The tooltip follows the pointer to the next pixel.
  const QString next = Readout(2 * (5 * 240 + 38), bytes);
  MoveTo(kPicture + QPoint(38, 5));
  EXPECT_TRUE(WaitUntil([&] {
    tip = screenReader.Find("tool tip");
    return tip && tip->name == next;
  }, 3000)) << (tip ? tip->name.toStdString() : "no tooltip");
}

constexpr QPoint kOffTheWindow{20, 20};  // on the screen, left of and above the window
using testing_support::kPictureAsAWhole;

struct Arrival {
  const char* name;
  bool beenThere;  // the pointer rested on the same pixel before it left the window
};

void PrintTo(const Arrival& c, std::ostream* out) { *out << c.name; }

class ArrivalOnWayland : public ProgramOnWayland, public ::testing::WithParamInterface<Arrival> {};

// A pointer that comes from another place on the screen in one jump gets an
// enter event with its position and no motion. It rests on the picture as
// one that moved in does: the description tells the pixel, and a tooltip
// comes up; so it does when it comes back to exactly where it left.
TEST_P(ArrivalOnWayland, APointerThatArrivesInOneJumpGetsTheReadout) {
  const auto bytes = CountingBytes(0x20000);
  OpenAndDraw(bytes);
  if (HasFatalFailure()) return;
  const QPoint pixel = kPicture + QPoint(37, 5);
  const QString expected = Readout(2 * (5 * 240 + 37), bytes);
  const auto description = [&] {
    const auto picture = screenReader.Find("graphic", "Picture");
    return picture ? picture->description : QString();
  };
  std::optional<AtSpi::Found> tip;
  if (GetParam().beenThere) {
    MoveTo(pixel);
    ASSERT_TRUE(WaitUntil([&] { return (tip = screenReader.Find("tool tip")).has_value(); }))
        << "no tooltip came up";
    ASSERT_EQ(tip->name.toStdString(), expected.toStdString());
  }
  TheInput().MoveTo(kOffTheWindow);
  ASSERT_TRUE(WaitUntil([&] { return description() == kPictureAsAWhole; }, 5000)) << description().toStdString();
  ASSERT_TRUE(WaitUntil([&] { return !screenReader.Find("tool tip").has_value(); }, 5000)) << "the tooltip stayed";

  MoveTo(pixel);
  EXPECT_TRUE(WaitUntil([&] { return description() == expected; }, 3000)) << description().toStdString();
  ASSERT_TRUE(WaitUntil([&] { return (tip = screenReader.Find("tool tip")).has_value(); }, 5000))
      << "no tooltip came up";
  EXPECT_EQ(tip->name.toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Arrivals, ArrivalOnWayland,
                         ::testing::Values(Arrival{"from_elsewhere", false}, Arrival{"back_to_the_same_place", true}),
                         [](const auto& test) { return std::string(test.param.name); });

// A file of 1 GiB, all of it a hole, that the viewer reads at 64 KiB each
// 20 ms a thread (SlowReads), so that its load lasts for many seconds.
class ProgramOnWaylandReadingSlowly : public ProgramOnWayland {
 protected:
  void SetUp() override {
    slowFile = std::filesystem::canonical(files.path()) / "slow.bin";
    startWith.insert(testing_support::ReadingSlowly(SLOW_READS_LIBRARY, slowFile, std::uintmax_t{1} << 30));
    // This viewer ends by itself, where the others are ended by the test:
    // Qt's Wayland platform leaves its protocol objects to the end of any
    // process (closed at once, with no file opened, it leaves a dozen),
    // some from its plugin, unloaded before LeakSanitizer looks, so none
    // can be named in a suppression. Leaks are looked for on X11, where the
    // same close ends the viewer too.
    startWith.insert(QStringLiteral("ASAN_OPTIONS"),
                     startWith.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    ProgramOnWayland::SetUp();
  }

  std::filesystem::path slowFile;
};

// The compositor asks the window to close while the progress shows over it,
// as its close button or the desktop's key for it does: the read stops, and
// the program ends.
TEST_F(ProgramOnWaylandReadingSlowly, ClosingTheWindowDuringTheLoadStopsTheReadAndEndsTheProgram) {
  OpenThroughDialog(slowFile.string());
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitUntil([&] { return Shown("gbaview").has_value(); })) << "no progress came up";
  ASSERT_TRUE(AskToClose(viewer.processId(), QStringLiteral("Form1")));
  ASSERT_TRUE(viewer.waitForFinished(10000)) << "the window stayed and the read went on";
  EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(viewer.exitCode(), 0);
}

// Every step of a drag of the coarse bar's thumb is drawn and shown: the
// label names the new offset, and the screen shows that offset's frame.
TEST_F(ProgramOnWayland, DraggingTheCoarseBarShowsEveryStep) {
  const auto bytes = CountingBytes(0x100000);
  OpenAndDraw(bytes);
  if (HasFatalFailure()) return;
  MoveTo(kCoarseThumb);
  TheInput().Press();
  QString shown = QStringLiteral("0x00000000");
  for (int step = 1; step <= 4; ++step) {
    MoveTo(kCoarseThumb + QPoint(0, 6 * step));
    std::optional<AtSpi::Found> label;
    ASSERT_TRUE(WaitUntil([&] {
      label = screenReader.Find("label", "0x");
      return label && label->name != shown;
    })) << "step " << step << " drew nothing";
    shown = label->name;
    const std::size_t offset = shown.mid(2).toULong(nullptr, 16);
    EXPECT_TRUE(WaitUntil([&] { return Shows(Picture(), bytes, offset / 2); }, 3000))
        << "step " << step << " to " << shown.toStdString() << " is not on the screen";
  }
  TheInput().Release();
}

// How many pixels of picture pass test.
template <typename Test>
int CountWhere(const QImage& picture, Test test) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) count += test(picture.pixel(x, y));
  }
  return count;
}

// How many pixels of picture are near (within 8 in each channel) colour.
int CountNear(const QImage& picture, QRgb colour) {
  return CountWhere(picture, [colour](QRgb pixel) {
    return std::abs(qRed(pixel) - qRed(colour)) <= 8 && std::abs(qGreen(pixel) - qGreen(colour)) <= 8 &&
           std::abs(qBlue(pixel) - qBlue(colour)) <= 8;
  });
}

// How many pixels of picture are of a stop icon's red. Qt draws the icon in
// a red of its own version: pure red up to Qt 6.4, (228, 30, 37) in Qt 6.8.
// Nothing else a box shows (face, text, frame, the OK button's blue) comes
// near that.
int CountStopRed(const QImage& picture) {
  return CountWhere(picture, [](QRgb pixel) {
    return qRed(pixel) >= 192 && qGreen(pixel) <= 64 && qBlue(pixel) <= 64;
  });
}

// A failed Open shows its box over the drawn picture where the compositor
// puts it; once it is closed, the picture is whole again, with nothing
// left on it of the box or the file dialog.
TEST_F(ProgramOnWayland, FailedOpenShowsItsBoxAndLeavesThePictureWhole) {
  const auto bytes = CountingBytes(0x20000);
  OpenAndDraw(bytes);
  if (HasFatalFailure()) return;
  const QRgb face = Screenshot(QRect(origin + kBackground, QSize(1, 1))).pixel(0, 0);
  OpenThroughDialog((files.path() / "none.bin").string());
  if (HasFatalFailure()) return;
  std::optional<ShownWindow> box;
  ASSERT_TRUE(WaitUntil([&] { return (box = Shown("gbaview")).has_value(); })) << "no message box came up";
  ASSERT_TRUE(box->content.intersects(QRect(origin + kPicture, QSize(256, 256))))
      << "the box does not stand over the picture, so nothing is shown of it there";
  // Drawn: mostly the window's face colour, with the stop icon's red.
  const int area = box->content.width() * box->content.height();
  EXPECT_TRUE(WaitUntil([&] {
    const QImage shown = Screenshot(box->content);
    return CountNear(shown, face) > area / 2 && CountStopRed(shown) > 20;
  })) << "the box is not drawn on the screen";
  EXPECT_TRUE(screenReader.Find("label", "Cannot open").has_value()) << "the box says nothing";

  // The box takes keys once its button has the focus, as it shows.
  ASSERT_TRUE(WaitUntil([&] {
    const auto button = screenReader.FindFocused(QStringLiteral("push button"));
    return button && button->name == QLatin1String("OK");
  })) << "the box's button never took the focus";
  ASSERT_TRUE(TheInput().PressKey("Return"));
  ASSERT_TRUE(WaitUntil([&] { return !Shown("gbaview").has_value(); })) << "Return did not close the box";
  EXPECT_TRUE(WaitUntil([&] { return Shows(Picture(), bytes); }, 3000)) << "the picture is not whole again";
  EXPECT_EQ(viewer.state(), QProcess::Running);
}

}  // namespace
