// The picture on a scaled display: the picture of random colours is
// painted as the window paints it, through Qt's own painting of a control,
// at many scales and places and on both kinds of 32-bit screen, and every
// device pixel must show the colour of the picture pixel that NearestPixel
// names for it, or nothing of the picture where it names none.
#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>

#include <cmath>
#include <ostream>
#include <random>

#include "NearestPixel.h"
#include "Picture.h"

namespace {

constexpr int kSize = 256;
constexpr QRgb kScreen = 0xFF010203;  // the window's own colour; the picture has none of it

// A picture of random 5-6-5 pixels, as the window's bitmap holds them, and
// the same as Qt widens them, as the screen is to show them.
struct RandomPicture {
  RandomPicture() : bitmap(kSize, kSize, QImage::Format_RGB16) {
    std::mt19937 random(7);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) reinterpret_cast<quint16*>(bitmap.scanLine(y))[x] = random() & 0xFFFF;
    }
    colours = bitmap.convertToFormat(QImage::Format_RGB32);
  }
  QImage bitmap;
  QImage colours;
};

// The window's picture with that bitmap, on the window's own colour.
class ShownPicture {
 public:
  explicit ShownPicture(const RandomPicture& random) {
    picture_.resize(kSize, kSize);
    QPalette palette = picture_.palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(kScreen));
    picture_.setPalette(palette);
    picture_.SetBitmap(random.bitmap);
  }
  // The screen of side device pixels at scale with the picture painted on
  // it from origin, in the screen's logical pixels.
  QImage PaintedAt(double scale, int origin, int side, QImage::Format format = QImage::Format_RGB32) {
    QImage screen(side, side, format);
    screen.fill(kScreen);
    screen.setDevicePixelRatio(scale);
    picture_.render(&screen, QPoint(origin, origin), QRegion(), QWidget::RenderFlags());
    return screen;
  }

 private:
  TImage picture_;
};

// The scale a painter works at on screen: Qt keeps a device's scale to
// 1/65536, and so does the window's own.
double ScaleOf(const QImage& screen) { return static_cast<const QPaintDevice&>(screen).devicePixelRatio(); }

struct Placement {
  double scale;
  int origin;  // logical position of the picture in the window
  QImage::Format screen;
};

void PrintTo(const Placement& p, std::ostream* out) {
  *out << "scale " << p.scale << ", origin " << p.origin << ", format " << p.screen;
}

class NearestPixelTest : public ::testing::TestWithParam<Placement> {};

TEST_P(NearestPixelTest, EachDevicePixelShowsThePixelItNames) {
  const Placement& p = GetParam();
  const int side = static_cast<int>(std::ceil((p.origin + kSize + 2) * p.scale));
  const RandomPicture random;
  ShownPicture picture(random);
  const QImage screen = picture.PaintedAt(p.scale, p.origin, side, p.screen);
  const double scale = ScaleOf(screen);
  int named = 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const std::optional<QPoint> pixel =
          NearestPixel({x, y}, QPointF(p.origin, p.origin) * scale, scale, {kSize, kSize});
      const QRgb expected = pixel ? random.colours.pixel(*pixel) : kScreen;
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

INSTANTIATE_TEST_SUITE_P(Scales, NearestPixelTest, ::testing::ValuesIn(Placements()));

// The columns that the screen shows along row 100 at 1.5 and 2, at the first
// device pixels and at the picture's end: each device pixel shows the pixel
// named for it, or the window's own colour where none is named; the last
// device column is the picture's last column, and the one after it shows
// none.
TEST(NearestPixel, ShowsColumnsAsSeenOnTheScreen) {
  const RandomPicture random;
  ShownPicture picture(random);
  for (const double scale : {1.5, 2.0}) {
    const QImage screen = picture.PaintedAt(scale, 0, static_cast<int>(std::ceil((kSize + 2) * scale)));
    const int end = static_cast<int>(std::lround(kSize * scale));  // the first device column past the picture
    const auto named = [&](int device) { return NearestPixel({device, 100}, {0, 0}, scale, {kSize, kSize}); };
    for (const int device : {0, 1, 2, 3, 4, 5, 6, 7, end - 1, end}) {
      const std::optional<QPoint> pixel = named(device);
      EXPECT_EQ(screen.pixel(device, 100), pixel ? random.colours.pixel(*pixel) : kScreen)
          << "scale " << scale << ", device column " << device;
    }
    ASSERT_TRUE(named(end - 1)) << scale;
    EXPECT_EQ(named(end - 1)->x(), kSize - 1) << scale;
    EXPECT_FALSE(named(end)) << scale;
  }
}

}  // namespace
