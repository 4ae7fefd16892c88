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

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DisplayConversion.h"
#include "Frame.h"
#include "TempDir.h"

using testing_support::CountingBytes;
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

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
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
    const QStringList shell = XDoTool({"getwindowgeometry", "--shell", window}).split('\n');
    for (const QString& line : shell) {
      if (line.startsWith("X=")) origin.setX(line.mid(2).toInt());
      if (line.startsWith("Y=")) origin.setY(line.mid(2).toInt());
    }
  }

  void TearDown() override {
    viewer.kill();
    viewer.waitForFinished();
  }

  void Click(QPoint inWindow) {
    const QPoint at = origin + inWindow;
    XDoTool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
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

  // Clicks Open File and waits for the file dialog to come up.
  QString OpenTheDialog() {
    // Clicks are lost until the window has painted itself once.
    const QRgb white = Rgb16ToRgb32(viewer::kWhitePixel);
    if (!WaitUntil([&] { return Picture().pixel(128, 128) == white; })) return {};
    const QStringList before = VisibleWindows();
    Click({312 + 32, 8 + 12});  // Open File
    QString dialog;
    if (!WaitUntil([&] {
          dialog = NewWindow(before);
          return !dialog.isEmpty();
        })) {
      return {};
    }
    XDoTool({"windowfocus", "--sync", dialog});
    QThread::msleep(300);  // the dialog takes keys once its file name field has the focus
    return dialog;
  }

  // Clicks Draw until the picture's top-left pixel shows colour: a click
  // that comes while the window still counts the closing dialog as modal
  // is dropped.
  bool DrawUntil(const std::function<bool()>& shown) {
    for (int attempt = 0; attempt < 10; ++attempt) {
      Click({312 + 32, 40 + 12});  // Draw
      if (WaitUntil(shown, 1500)) return true;
    }
    return false;
  }

  TempDir home;
  QProcess viewer;
  QString window;
  QPoint origin;
};

TEST_F(Program, OpensAFileThroughTheDialogAndDrawsItOnScreen) {
  TempDir dir;
  const auto bytes = CountingBytes(0x20000);  // one whole frame of 256 x 256 words
  const std::string path = dir.Write("shown.bin", bytes);

  const QStringList before = VisibleWindows();
  ASSERT_FALSE(OpenTheDialog().isEmpty()) << "no dialog came up";
  XDoTool({"type", "--delay", "2", QString::fromStdString(path)});
  XDoTool({"key", "Return"});
  ASSERT_TRUE(WaitUntil([&] { return NewWindow(before).isEmpty(); })) << "the dialog stayed";

  // With 240 words a row, word i of the file is at column i % 240 of row i / 240.
  const auto expectedAt = [&](int x, int y) -> QRgb {
    if (x >= 240) return Rgb16ToRgb32(viewer::kWhitePixel);
    const std::size_t at = 2 * static_cast<std::size_t>(y * 240 + x);
    return Rgb16ToRgb32(viewer::ConvertWord(static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8)));
  };
  const auto shown = [&] {
    const QImage picture = Picture();
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        if (picture.pixel(x, y) != expectedAt(x, y)) return false;
      }
    }
    return true;
  };
  EXPECT_FALSE(shown()) << "drawn before Draw";
  // A second Draw draws the same frame.
  EXPECT_TRUE(DrawUntil(shown)) << "the screen does not show the file's words";
  EXPECT_EQ(viewer.state(), QProcess::Running);
}

// Qt's file dialog keeps its last folder and view in the user's settings
// unless told otherwise; the viewer writes no file at all.
TEST_F(Program, UsingTheFileDialogWritesNoFile) {
  const QStringList before = VisibleWindows();
  ASSERT_FALSE(OpenTheDialog().isEmpty()) << "no dialog came up";
  XDoTool({"key", "Escape"});
  ASSERT_TRUE(WaitUntil([&] { return NewWindow(before).isEmpty(); })) << "the dialog stayed";
  // Once Draw shows the fill colour, the Open that ran the dialog is over.
  const QRgb fill = Rgb16ToRgb32(viewer::kFillPixel);
  ASSERT_TRUE(DrawUntil([&] { return Picture().pixel(0, 0) == fill; }));

  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
    written.push_back(entry.path().string());
  }
  EXPECT_TRUE(written.empty()) << "the viewer wrote " << ::testing::PrintToString(written);
}

}  // namespace

namespace {

TEST(ProgramWithoutDisplay, SaysSoInOneLineAndStops) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  QProcess viewer;
  viewer.setProcessEnvironment(environment);
  viewer.start(QStringLiteral(GBAVIEW_EXECUTABLE), {});
  ASSERT_TRUE(viewer.waitForFinished(20000));
  EXPECT_EQ(viewer.exitCode(), 1);
  const QString said = QString::fromUtf8(viewer.readAllStandardError()).trimmed();
  EXPECT_FALSE(said.isEmpty());
  EXPECT_FALSE(said.contains('\n')) << said.toStdString();
  EXPECT_TRUE(said.contains("display")) << said.toStdString();
}

}  // namespace
