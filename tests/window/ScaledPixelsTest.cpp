// The rule for which picture pixel is on a device pixel, held against Qt's
// own painting: an image whose every pixel names its column and row is
// drawn as the picture is drawn, at many scales and places, and each device
// pixel painted is read back.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <ostream>

#include "ScaledPixels.h"

namespace {

constexpr int kSize = 256;
constexpr QRgb kUnpainted = 0xFF0000FF;  // blue; the index image has none

// Red is the column, green the row.
QImage IndexImage() {
  QImage image(kSize, kSize, QImage::Format_RGB32);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) image.setPixel(x, y, qRgb(x, y, 0));
  }
  return image;
}

struct Placement {
  double scale;
  int origin;  // logical position of the picture in the window
  QImage::Format screen;
};

void PrintTo(const Placement& p, std::ostream* out) {
  *out << "scale " << p.scale << ", origin " << p.origin << ", format " << p.screen;
}

class ScaledPixelsTest : public ::testing::TestWithParam<Placement> {};

TEST_P(ScaledPixelsTest, NamesThePixelQtPaintsOnEachDevicePixel) {
  const Placement& p = GetParam();
  const int side = static_cast<int>(std::ceil((p.origin + kSize + 2) * p.scale));
  QImage screen(side, side, p.screen);
  screen.fill(kUnpainted);
  screen.setDevicePixelRatio(p.scale);
  {
    QPainter painter(&screen);
    painter.translate(p.origin, p.origin);
    painter.drawImage(0, 0, IndexImage());
  }
  const ScaledSpan span{p.origin * p.scale, p.scale, kSize};
  // A device row and column through the middle of the picture.
  const int middle = static_cast<int>((p.origin + kSize / 2) * p.scale);
  int painted = 0;
  for (int device = 0; device < side; ++device) {
    const std::optional<int> expected = ImagePixelAt(device, span);
    for (const bool column : {true, false}) {
      const QRgb shown = column ? screen.pixel(device, middle) : screen.pixel(middle, device);
      const std::optional<int> read =
          shown == kUnpainted ? std::nullopt : std::optional<int>(column ? qRed(shown) : qGreen(shown));
      ASSERT_EQ(read, expected) << (column ? "column" : "row") << " at device pixel " << device;
    }
    painted += expected.has_value();
  }
  const int onScreen = static_cast<int>(std::lround((p.origin + kSize) * p.scale)) -
                       std::max(0, static_cast<int>(std::lround(p.origin * p.scale)));
  EXPECT_NEAR(painted, onScreen, 1) << "about scale x 256 device pixels are painted";
}

// Desktop scales in quarters, the picture where the window puts it, at the
// window's edge, and scrolled partly out of it; and a few scales in between
// at the picture's own place.
std::vector<Placement> Placements() {
  std::vector<Placement> all;
  for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 3.0, 3.5, 4.0}) {
    for (const int origin : {8, 0, 3, -5}) all.push_back({scale, origin, QImage::Format_RGB32});
    all.push_back({scale, 8, QImage::Format_ARGB32_Premultiplied});
  }
  for (const double scale : {1.2, 4.0 / 3, 1.6}) all.push_back({scale, 8, QImage::Format_RGB32});
  return all;
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledPixelsTest, ::testing::ValuesIn(Placements()));

// The columns that the screen shows at 1.5 and 2, as seen on an X server.
TEST(ScaledPixels, ShowsColumnsAsSeenOnTheScreen) {
  std::vector<int> atOneAndAHalf, atTwo;
  for (int device = 0; device < 8; ++device) {
    atOneAndAHalf.push_back(ImagePixelAt(device, {0, 1.5, kSize}).value_or(-1));
    atTwo.push_back(ImagePixelAt(device, {0, 2, kSize}).value_or(-1));
  }
  EXPECT_EQ(atOneAndAHalf, (std::vector<int>{0, 0, 1, 2, 2, 3, 4, 4}));
  EXPECT_EQ(atTwo, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(ImagePixelAt(511, {0, 2, kSize}), 255);
  EXPECT_EQ(ImagePixelAt(512, {0, 2, kSize}), std::nullopt);
}

}  // namespace
