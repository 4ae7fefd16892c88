// What the running program must show of a file, worked out here from the
// file's bytes: for tests that read its picture back from a real screen, and
// the readout of a pixel as the window's text.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ReadoutText.h"

namespace testing_support {

// Starts the built program on the platform named (Qt's choice when none is)
// as with a screen reader running, so that it shows its controls on the
// accessibility bus, and with a home of its own, so that a file it writes
// there shows. extra is set on top, and the variables named in unset are
// left out.
inline bool StartProgram(QProcess& program, const char* executable, const std::filesystem::path& home,
                         const QProcessEnvironment& extra = {}, const QStringList& unset = {}) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
  environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.string()));
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
    environment.remove(QString::fromLatin1(name));
  }
  environment.insert(extra);
  for (const QString& name : unset) environment.remove(name);
  program.setProcessEnvironment(environment);
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(QString::fromUtf8(executable), {});
  return program.waitForStarted();
}

// Polls condition until it holds or the time is up; true when it held.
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

// The colour a screen of 32 bits shows for a 15-bit word of the file,
// worked out from the word alone, not through the program's own
// conversions: red in bits 0-4, green in 5-9, blue in 10-14, each widened
// to 8 bits as the picture's 5-6-5 pixels show (their top bits repeated
// below them); green has six bits there, the lowest of them 0.
constexpr QRgb ScreenColour(std::uint16_t word) {
  const unsigned red = word & 31u, green = (word >> 5 & 31u) << 1, blue = word >> 10 & 31u;
  return qRgb(static_cast<int>(red << 3 | red >> 2), static_cast<int>(green << 2 | green >> 4),
              static_cast<int>(blue << 3 | blue >> 2));
}
// A column that no redraw has written yet: white.
inline constexpr QRgb kScreenWhite = 0xFFFFFFFF;
// A word past the end of the data: the fill word 0xFFFF, almost white.
inline constexpr QRgb kScreenFill = ScreenColour(0xFFFF);

// With 240 words a row and the picture starting at word first of the file,
// word first + i is at column i % 240 of row i / 240; the columns right of
// them stay white. bytes reach past the frame.
inline QRgb ExpectedAt(const std::vector<std::uint8_t>& bytes, int x, int y, std::size_t first) {
  if (x >= 240) return kScreenWhite;
  const std::size_t at = 2 * (static_cast<std::size_t>(y) * 240 + static_cast<std::size_t>(x) + first);
  return ScreenColour(static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8));
}

// Whether picture, read from the screen, is the 256 x 256 frame of bytes
// from word first on.
inline bool Shows(const QImage& picture, const std::vector<std::uint8_t>& bytes, std::size_t first = 0) {
  if (picture.size() != QSize(256, 256)) return false;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      if (picture.pixel(x, y) != ExpectedAt(bytes, x, y, first)) return false;
    }
  }
  return true;
}

// What the readout says of the word at byte position of bytes.
inline QString Readout(std::size_t position, const std::vector<std::uint8_t>& bytes) {
  return QString::fromStdString(ReadoutOf(static_cast<std::uint32_t>(position), bytes));
}

// Screen pixels along a line of a picture read back from the screen where
// the colour changes between two neighbours (the last screen pixel of one
// picture pixel and the first of the next), among the first eight and the
// last eight.
inline std::vector<QPoint> EdgesAlong(const QImage& shown, QPoint from, QPoint step) {
  std::vector<QPoint> found;
  const int length = step.x() ? shown.width() : shown.height();
  for (int i = 0; i + 1 < length; ++i) {
    if (i >= 8 && i < length - 9) continue;
    const QPoint at = from + step * i;
    if (shown.pixel(at) != shown.pixel(at + step)) {
      found.push_back(at);
      found.push_back(at + step);
    }
  }
  return found;
}

// Where a readout test points, in a picture of 240 drawn columns shown at
// scale: the edges along the first, a middle and the last screen row and
// column, and across the last drawn column (239, then the white of the
// columns not drawn) on the last row.
inline std::vector<QPoint> ReadoutProbes(const QImage& shown, double scale) {
  const int last = shown.width() - 1;
  std::vector<QPoint> probes;
  for (const int line : {0, last / 2 + 1, last}) {
    for (const QPoint& p : EdgesAlong(shown, {0, line}, {1, 0})) probes.push_back(p);
    for (const QPoint& p : EdgesAlong(shown, {line, 0}, {0, 1})) probes.push_back(p);
  }
  const int lastDrawn = qRound(240 * scale) - 1;
  for (int x = lastDrawn - 3; x <= lastDrawn + 3; ++x) probes.push_back({x, last});
  return probes;
}

// The program started with these variables reads one file slowly: the
// library preloaded into it (SlowReads, built with the X11 tests) gives at
// most 64 KiB a read of that file, after 20 ms. file is made here, one
// hole of length bytes.
inline QProcessEnvironment ReadingSlowly(const char* library, const std::filesystem::path& file,
                                         std::uintmax_t length) {
  std::ofstream(file).close();
  std::filesystem::resize_file(file, length);
  QProcessEnvironment slowly;
  slowly.insert(QStringLiteral("LD_PRELOAD"), QString::fromUtf8(library));
  slowly.insert(QStringLiteral("SLOW_READS_OF"), QString::fromStdString(std::filesystem::canonical(file).string()));
  // Where the program is built with the sanitizers, their runtime then
  // comes second, which it takes for a mistake.
  slowly.insert(QStringLiteral("ASAN_OPTIONS"),
                qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0"));
  return slowly;
}

}  // namespace testing_support
