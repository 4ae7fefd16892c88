#include "ScaledPixels.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Blue marks a device pixel that the picture left unpainted; the index
// image has no blue at all.
constexpr QRgb kUnpainted = 0xFF0000FF;

// Red is the column, green the row: 8 bits each, so up to 256 of each.
QImage IndexImage(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x, y, 0));
  }
  return image;
}

// Formats that hold the index's 8-bit channels exactly; another screen
// format is probed as 32-bit.
QImage::Format ProbeFormat(QImage::Format screen) {
  switch (screen) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
      return screen;
    default:
      return QImage::Format_RGB32;
  }
}

}  // namespace

std::optional<QPoint> PaintedPixels::At(QPoint device, double scale, QPoint origin, QSize size,
                                        QImage::Format format) {
  if (size.isEmpty() || size.width() > 256 || size.height() > 256 || scale <= 0) return std::nullopt;
  format = ProbeFormat(format);
  if (scale != scale_ || origin != origin_ || size != size_ || format != format_) {
    scale_ = scale;
    origin_ = origin;
    size_ = size;
    format_ = format;
    Probe();
  }
  if (!probe_.valid(device)) return std::nullopt;
  const QRgb shown = probe_.pixel(device);
  if (shown == kUnpainted) return std::nullopt;
  return QPoint(qRed(shown), qGreen(shown));
}

// Paints the index image into the device pixels from the window's corner to
// just past the picture's end, as TImage paints the picture: at the scale,
// from the picture's place, unclipped.
void PaintedPixels::Probe() {
  const auto reach = [this](int origin, int length) {
    return std::max(1, static_cast<int>(std::ceil((origin + length + 1) * scale_)) + 1);
  };
  probe_ = QImage(reach(origin_.x(), size_.width()), reach(origin_.y(), size_.height()), format_);
  if (probe_.isNull()) return;
  probe_.fill(kUnpainted);
  probe_.setDevicePixelRatio(scale_);
  QPainter painter(&probe_);
  painter.translate(origin_);
  painter.drawImage(0, 0, IndexImage(size_));
}
