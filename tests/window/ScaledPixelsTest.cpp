// Which picture pixel is on a device pixel, held against Qt's own painting:
// a picture of random colours is drawn as the window draws it, at many
// scales and places and on both kinds of 32-bit screen, and every device
// pixel must show the colour of the picture pixel named for it, or nothing
// of the picture where none is named.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <ostream>
#include <random>

#include "ScaledPixels.h"

namespace {

constexpr int kSize = 256;
constexpr QRgb kScreen = 0xFF010203;  // the window's own colour; the picture has none of it

QImage RandomPicture() {
  QImage image(kSize, kSize, QImage::Format_RGB32);
  std::mt19937 random(7);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      QRgb colour = 0xFF000000 | (random() & 0xFFFFFF);
      if (colour == kScreen) colour ^= 1;
      image.setPixel(x, y, colour);
    }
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
  const QImage picture = RandomPicture();
  QImage screen(side, side, p.screen);
  screen.fill(kScreen);
  screen.setDevicePixelRatio(p.scale);
  {
    QPainter painter(&screen);
    painter.translate(p.origin, p.origin);
    painter.drawImage(0, 0, picture);
  }
  PaintedPixels painted;
  int named = 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const std::optional<QPoint> pixel =
          painted.At({x, y}, p.scale, {p.origin, p.origin}, {kSize, kSize}, p.screen);
      const QRgb expected = pixel ? picture.pixel(*pixel) : kScreen;
      ASSERT_EQ(screen.pixel(x, y), expected) << "at device pixel " << x << "," << y;
      named += pixel.has_value();
    }
  }
  const auto shown = [&](int origin) {
    return static_cast<int>(std::lround((origin + kSize) * p.scale)) -
           std::max(0, static_cast<int>(std::lround(origin * p.scale)));
  };
  EXPECT_NEAR(named, shown(p.origin) * shown(p.origin), 2 * side) << "about scale x 256 device pixels a side";
}

// Desktop scales in quarters, the picture where the window puts it, at the
// window's edge, and scrolled partly out of it; and scales in between, where
// the picture starts inside a device pixel (8.8 at 1.1, 11.2 at 1.4).
std::vector<Placement> Placements() {
  std::vector<Placement> all;
  for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 3.0, 3.5, 4.0}) {
    for (const int origin : {8, 0, 3, -5}) all.push_back({scale, origin, QImage::Format_RGB32});
    all.push_back({scale, 8, QImage::Format_ARGB32_Premultiplied});
  }
  for (const double scale : {1.1, 1.2, 4.0 / 3, 1.4, 1.6}) {
    for (const int origin : {8, 3}) all.push_back({scale, origin, QImage::Format_RGB32});
    all.push_back({scale, 8, QImage::Format_ARGB32_Premultiplied});
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledPixelsTest, ::testing::ValuesIn(Placements()));

// The column painted at a device column of row 100, -1 for none.
int ColumnAt(int device, double scale) {
  PaintedPixels painted;
  const auto pixel = painted.At({device, 100}, scale, {0, 0}, {kSize, kSize}, QImage::Format_RGB32);
  return pixel ? pixel->x() : -1;
}

// The columns that the screen shows at 1.5 and 2, as seen on an X server.
TEST(ScaledPixels, ShowsColumnsAsSeenOnTheScreen) {
  std::vector<int> atOneAndAHalf, atTwo;
  for (int device = 0; device < 8; ++device) {
    atOneAndAHalf.push_back(ColumnAt(device, 1.5));
    atTwo.push_back(ColumnAt(device, 2));
  }
  EXPECT_EQ(atOneAndAHalf, (std::vector<int>{0, 0, 1, 2, 2, 3, 4, 4}));
  EXPECT_EQ(atTwo, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(ColumnAt(511, 2), 255);
  EXPECT_EQ(ColumnAt(512, 2), -1);
}

}  // namespace
