// The zip as a Windows user gets it: unpacked into an empty folder and
// started on a Windows that has never seen the program or Qt (a new wine
// prefix, nothing of the build on its path), a file opened through the
// system's own file dialog and drawn; and afterwards nothing of the
// program's left in the registry or among the files.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Frame.h"
#include "RunTool.h"
#include "ScreenChecks.h"
#include "TempDir.h"
#include "WineSession.h"

using testing_support::PrefixState;
using testing_support::TempDir;
using testing_support::WaitUntil;
using testing_support::WinePrefix;

namespace {

// xdotool's output, nothing where it failed or took a minute.
QString XDoTool(const QStringList& arguments) {
  return QString::fromUtf8(
             testing_support::RunTool(QStringLiteral("xdotool"), arguments, 60000).value_or(QByteArray()))
      .trimmed();
}

QStringList VisibleWindows() {
  return XDoTool({"search", "--onlyvisible", "--name", ""}).split('\n', Qt::SkipEmptyParts);
}

QImage Screen() {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The top-left corner of the picture on the screen: a square of 256 x 256
// white pixels whose left and upper neighbours are not white, as the
// window shows it before anything is drawn.
std::optional<QPoint> WhitePicture(const QImage& screen) {
  const QRgb white = testing_support::kScreenWhite;
  const auto whiteRun = [&](int x, int y, int dx, int dy) {
    for (int i = 0; i < 256; ++i) {
      if (screen.pixel(x + i * dx, y + i * dy) != white) return false;
    }
    return true;
  };
  for (int y = 1; y + 256 <= screen.height(); ++y) {
    for (int x = 1; x + 256 <= screen.width(); ++x) {
      if (screen.pixel(x, y) != white || screen.pixel(x - 1, y) == white || screen.pixel(x, y - 1) == white) continue;
      if (!whiteRun(x, y, 1, 0) || !whiteRun(x, y, 0, 1)) continue;
      bool square = true;
      for (int row = 1; row < 256 && square; ++row) square = whiteRun(x, y + row, 1, 0);
      if (square) return QPoint(x, y);
    }
  }
  return std::nullopt;
}

void Click(QPoint at) {
  XDoTool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
  XDoTool({"click", "1"});
}

}  // namespace

// What wine and the host write for themselves once a program shows on wine's
// desktop, which the plain starts before do not: the monitors that wine's
// display driver registers as devices (on Windows the system's own device
// manager keeps those), and the cache of compiled shaders of the host's Mesa
// driver, which wine's Direct3D goes through (newer Qt, 6.8, starts
// Direct3D in the window; on Windows the cache is the graphics driver's).
// Those lines are left out of what the program's session wrote.
std::string WithoutWinesOwn(const std::string& lines) {
  std::istringstream in(lines);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("file home/.cache: (none) -> folder", 0) == 0 ||
        line.rfind("file home/.cache/mesa_shader_cache", 0) == 0 ||
        line.find("ControlSet001\\\\Control\\\\DeviceClasses\\\\") != std::string::npos ||
        line.find("ControlSet001\\\\Enum\\\\DISPLAY") != std::string::npos) {
      continue;
    }
    kept += line + "\n";
  }
  return kept;
}

TEST(Zip, RunsOnAFreshWindowsDrawsAFileAndLeavesNothingBehind) {
  TempDir work;
  ASSERT_TRUE(testing_support::RunTool(QStringLiteral("unzip"), {"-q", QStringLiteral(GBAVIEW_ZIP), "-d",
                                           QString::fromStdString((work.path() / "unzipped").string())}, 60000))
      << "cannot unpack " << GBAVIEW_ZIP;
  const auto folder = work.path() / "unzipped" / GBAVIEW_ZIP_FOLDER;
  ASSERT_TRUE(std::filesystem::is_regular_file(folder / "gbaview.exe"));

  // Wine writes its set-up on the first start of a session in a new prefix,
  // and some values of its display driver at every start: a start of a
  // program of its own before shows which.
  WinePrefix wine(work.path() / "prefix", work.path() / "home");
  ASSERT_TRUE(wine.Boot()) << "wine did not make the prefix";
  const QStringList trivial{"cmd", "/c", "exit"};
  ASSERT_TRUE(wine.RunToEnd(trivial));
  const PrefixState first = wine.State();
  ASSERT_TRUE(wine.RunToEnd(trivial));
  const PrefixState before = wine.State();
  const std::string wineWrites = testing_support::Differences(first, before);
  std::cout << "What wine itself changes at every start:\n" << wineWrites;

  TempDir files;
  const auto bytes = testing_support::CountingBytes(0x20000);  // one whole frame of 256 x 256 words
  const std::string file = files.Write("shown.bin", bytes);

  QProcess program;
  wine.Start(program, {QString::fromStdString((folder / "gbaview.exe").string())}, folder);
  ASSERT_TRUE(program.waitForStarted()) << "wine did not start";
  const QString window = XDoTool({"search", "--sync", "--name", "^Form1$"});
  ASSERT_FALSE(window.isEmpty()) << "the window did not come up";
  std::optional<QPoint> picture;
  ASSERT_TRUE(WaitUntil([&] { return (picture = WhitePicture(Screen())).has_value(); }, 30000))
      << "no white picture of 256 x 256 on the screen";
  const auto atPicture = [&](int x, int y) { return *picture + QPoint(x, y); };
  const auto shows = [&] {
    const QImage shown = Screen().copy(QRect(*picture, QSize(256, 256)));
    return testing_support::Shows(shown, bytes);
  };

  // Open File: the system's dialog comes up; the file's name is typed into
  // it and taken with Enter.
  const QStringList shown = VisibleWindows();
  Click(atPicture(304 + 32, 12));
  QString dialog;
  ASSERT_TRUE(WaitUntil([&] {
    for (const QString& id : VisibleWindows()) {
      if (!shown.contains(id)) dialog = id;
    }
    return !dialog.isEmpty();
  }, 30000)) << "no file dialog came up";
  const QString windowsPath = QStringLiteral("Z:") + QString::fromStdString(file).replace('/', '\\');
  XDoTool({"type", "--delay", "5", windowsPath});
  XDoTool({"key", "Return"});
  ASSERT_TRUE(WaitUntil([&] { return !VisibleWindows().contains(dialog); })) << "the dialog stayed";
  EXPECT_FALSE(shows()) << "drawn before Draw";

  Click(atPicture(304 + 32, 32 + 12));  // Draw
  EXPECT_TRUE(WaitUntil(shows)) << "the screen does not show the file's words";

  // Closed as a user closes it; the session ends with it.
  XDoTool({"key", "alt+F4"});
  const bool ended = program.waitForFinished(30000);
  if (!ended) program.kill();
  ASSERT_TRUE(ended) << "the program did not end when its window was closed";
  ASSERT_TRUE(wine.AwaitEnd()) << "wine's session did not end";

  const std::string written =
      WithoutWinesOwn(testing_support::DifferencesBeyond(before, wine.State(), wineWrites));
  EXPECT_EQ(written, "") << "written by the program's session besides what wine writes at every start";
}
