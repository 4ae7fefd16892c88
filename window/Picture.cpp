#include "Picture.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTransform>

#include <cstring>
#include <utility>

#include "DisplayConversion.h"
#include "NearestPixel.h"
#include "PictureReadout.h"

namespace {

// The device pixels, from first to end, that show a pixel of a picture of
// size pixels starting at origin, scale device pixels to a pixel.
std::pair<int, int> DeviceSpan(double origin, double scale, int size) {
  int first = static_cast<int>(std::floor(origin));
  while (NearestPixel(first, origin, scale) < 0) ++first;
  int end = first;
  while (NearestPixel(end, origin, scale) < size) ++end;
  return {first, end};
}

}  // namespace

TImage::TImage(QWidget* parent) : QWidget(parent), readout_(new PictureReadout(this)) {
  // paintEvent covers the whole control, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImage::SetBitmap(QImage bitmap) {
  bitmap_ = std::move(bitmap);
  update();
}

// Qt's repaint() paints the picture, and every other control that waits for
// a repaint, the moved scroll bar and the new label among them, into the
// window's backing store and hands that to the window system before it
// returns (QWidgetRepaintManager::markDirty with UpdateNow, then sync;
// 6.4.2 and 6.8.2).
void TImage::Refresh() {
  repaint();
  readout_->Redrawn();
}

void TImage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect picture(QPoint(0, 0), bitmap_.size());
  if (!picture.contains(event->rect())) painter.fillRect(rect(), palette().window());
  if (bitmap_.isNull()) return;

  if (bitmap_.format() == QImage::Format_RGB16) {
    // Qt has no quick path from a 16-bit image to a 32-bit screen (none in
    // qBlendFunctions, qblendfunctions.cpp; 6.4.2 and 6.8.2) and converts
    // far more slowly than this.
    if (display_.size() != bitmap_.size()) display_ = QImage(bitmap_.size(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap_.height(); ++y) {
      ConvertRgb16ToRgb32(reinterpret_cast<const std::uint16_t*>(bitmap_.constScanLine(y)),
                          reinterpret_cast<std::uint32_t*>(display_.scanLine(y)), bitmap_.width());
    }
    DrawAtDeviceResolution(painter, display_);
  } else {
    DrawAtDeviceResolution(painter, bitmap_);
  }
}

// On a scaled display each device pixel shows the pixel NearestPixel names,
// which the readout tells: the picture is spread out to the device's
// resolution here and drawn with no scaling of Qt's.
void TImage::DrawAtDeviceResolution(QPainter& painter, const QImage& image) {
  const QTransform toDevice = painter.deviceTransform();
  const double scale = toDevice.m11();
  if (toDevice.type() != QTransform::TxScale || toDevice.m22() != scale || image.depth() != 32) {
    painter.drawImage(0, 0, image);  // unscaled, or not by the window
    return;
  }
  const QPointF origin = toDevice.map(QPointF(0, 0));
  const auto [left, right] = DeviceSpan(origin.x(), scale, image.width());
  const auto [top, bottom] = DeviceSpan(origin.y(), scale, image.height());
  if (device_.size() != QSize(right - left, bottom - top)) {
    device_ = QImage(right - left, bottom - top, image.format());
  }
  if (device_.isNull()) return;
  columns_.resize(static_cast<std::size_t>(device_.width()));
  for (int x = 0; x < device_.width(); ++x) {
    columns_[static_cast<std::size_t>(x)] = NearestPixel(left + x, origin.x(), scale);
  }
  // At twice the size, from a whole device pixel, each pixel is two.
  bool doubled = device_.width() == 2 * image.width();
  for (int x = 0; doubled && x < device_.width(); ++x) doubled = columns_[static_cast<std::size_t>(x)] == x / 2;
  int shownRow = -1;
  for (int y = 0; y < device_.height(); ++y) {
    auto* to = reinterpret_cast<std::uint32_t*>(device_.scanLine(y));
    const int row = NearestPixel(top + y, origin.y(), scale);
    if (row == shownRow) {
      std::memcpy(to, device_.constScanLine(y - 1), static_cast<std::size_t>(device_.width()) * 4);
      continue;
    }
    shownRow = row;
    const auto* from = reinterpret_cast<const std::uint32_t*>(image.constScanLine(row));
    if (doubled) {
      SpreadTwice(from, to, image.width());
    } else {
      Spread(from, to, columns_.data(), device_.width());
    }
  }
  // Painted pixel for device pixel: the painter's origin moved to the
  // first device pixel, its scale undone.
  painter.save();
  painter.setWorldTransform(QTransform::fromTranslate(left, top) * toDevice.inverted());
  painter.drawImage(0, 0, device_);
  painter.restore();
}
