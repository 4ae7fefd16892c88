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

// What Qt paints of picture at scale from the window's corner, as the window
// paints it, over the window's own colour.
QImage PaintedFromTheCorner(const QImage& picture, double scale) {
  const int side = static_cast<int>(std::ceil((kSize + 2) * scale));
  QImage screen(side, side, QImage::Format_RGB32);
  screen.fill(kScreen);
  screen.setDevicePixelRatio(scale);
  QPainter painter(&screen);
  painter.drawImage(0, 0, picture);
  return screen;
}

// The columns that the screen shows along row 100 at 1.5 and 2, at the first
// device pixels and at the picture's end: each device pixel shows what Qt
// painted there of the pixel named for it, or the window's own colour where
// none is named; the last device column is the picture's last column, and
// the one after it shows none.
TEST(ScaledPixels, ShowsColumnsAsSeenOnTheScreen) {
  const QImage picture = RandomPicture();
  for (const double scale : {1.5, 2.0}) {
    const QImage screen = PaintedFromTheCorner(picture, scale);
    const int end = static_cast<int>(std::lround(kSize * scale));  // the first device column past the picture
    PaintedPixels painted;
    const auto named = [&](int device) {
      return painted.At({device, 100}, scale, {0, 0}, {kSize, kSize}, QImage::Format_RGB32);
    };
    for (const int device : {0, 1, 2, 3, 4, 5, 6, 7, end - 1, end}) {
      const std::optional<QPoint> pixel = named(device);
      EXPECT_EQ(screen.pixel(device, 100), pixel ? picture.pixel(*pixel) : kScreen)
          << "scale " << scale << ", device column " << device;
    }
    ASSERT_TRUE(named(end - 1)) << scale;
    EXPECT_EQ(named(end - 1)->x(), kSize - 1) << scale;
    EXPECT_FALSE(named(end)) << scale;
  }
}

}  // namespace
