// The icons of the hicolor theme: the program's own 32 x 32 icon, and at the
// larger sizes (packaging/icons) that icon enlarged by a whole factor with
// every pixel a square block of its colour; and the window's icon, the same
// 32 x 32 pixels as an XPM in the program.
#include <gtest/gtest.h>

#include <QImage>
#include <QSet>
#include <QString>

#include "gbaview.xpm"

namespace {

QImage EnlargedIcon(int size) {
  return QImage(QStringLiteral(GBAVIEW_ICON_DIR "/%1x%1/gbaview.png").arg(size));
}

TEST(ProgramIcon, Is32By32InAtMost16Colours) {
  const QImage icon(QStringLiteral(GBAVIEW_ICON));
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.size(), QSize(32, 32));
  QSet<QRgb> colours;
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width(); ++x) colours.insert(icon.pixel(x, y));
  }
  EXPECT_LE(colours.size(), 16);
}

// The window's icon, built into the program, is the same picture.
TEST(ProgramIcon, WindowIconIsTheProgramIconPixelForPixel) {
  const QImage original = QImage(QStringLiteral(GBAVIEW_ICON)).convertToFormat(QImage::Format_RGB32);
  const QImage window = QImage(gbaview_xpm).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(window.isNull());
  EXPECT_EQ(window, original);
}

class EnlargedIconTest : public ::testing::TestWithParam<int> {};

TEST_P(EnlargedIconTest, IsTheProgramIconEnlargedPixelForPixel) {
  const int size = GetParam();
  const int factor = size / 32;
  const QImage original(QStringLiteral(GBAVIEW_ICON));
  const QImage enlarged = EnlargedIcon(size);
  ASSERT_FALSE(original.isNull());
  ASSERT_FALSE(enlarged.isNull()) << "no " << size << "x" << size << " icon in packaging/icons";
  ASSERT_EQ(enlarged.size(), QSize(size, size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      ASSERT_EQ(enlarged.pixel(x, y), original.pixel(x / factor, y / factor))
          << "pixel " << x << "," << y << " of the " << size << "x" << size << " icon";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(HicolorSizes, EnlargedIconTest, ::testing::Values(64, 128, 256),
                         [](const auto& size) { return std::to_string(size.param) + "px"; });

}  // namespace
