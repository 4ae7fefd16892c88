// The icons of the hicolor theme in the package: the program's own 32 x 32
// icon, and at the larger sizes that icon enlarged by a whole factor with
// every pixel a square block of its colour.
#include <gtest/gtest.h>

#include <QImage>
#include <QSet>
#include <QString>

namespace {

QImage InstalledIcon(int size) {
  return QImage(QStringLiteral(GBAVIEW_PACKAGE_ROOT "/usr/share/icons/hicolor/%1x%1/apps/gbaview.png").arg(size));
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

class InstalledIconTest : public ::testing::TestWithParam<int> {};

TEST_P(InstalledIconTest, IsTheProgramIconEnlargedPixelForPixel) {
  const int size = GetParam();
  const int factor = size / 32;
  const QImage original(QStringLiteral(GBAVIEW_ICON));
  const QImage installed = InstalledIcon(size);
  ASSERT_FALSE(original.isNull());
  ASSERT_FALSE(installed.isNull()) << "no " << size << "x" << size << " icon in the package";
  ASSERT_EQ(installed.size(), QSize(size, size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      ASSERT_EQ(installed.pixel(x, y), original.pixel(x / factor, y / factor))
          << "pixel " << x << "," << y << " of the " << size << "x" << size << " icon";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(HicolorSizes, InstalledIconTest, ::testing::Values(32, 64, 128, 256),
                         [](const auto& size) { return std::to_string(size.param) + "px"; });

}  // namespace
