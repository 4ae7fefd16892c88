#include "ScaledPixels.h"

#include <QRectF>
#include <QtMath>

#include <algorithm>
#include <cstdint>

// As qt_scale_image_32bit (qblendfunctions_p.h), which QPainter::drawImage
// uses for a 32-bit image under a scaling transform, along one axis.
std::optional<int> ImagePixelAt(int device, const ScaledSpan& span) {
  if (span.length <= 0 || span.scale <= 0) return std::nullopt;
  const double end = span.length * span.scale + span.start;
  const double extent = end - span.start;
  const double step = span.length / extent;
  const auto fixedStep = static_cast<std::int32_t>(0x10000 * step);
  // The device pixels covered, rounded as QRectF::toRect rounds them.
  // A paint never reaches left of or above device pixel 0, the window's
  // edge, so a picture scrolled partly out of the window starts there.
  const QRect covered = QRectF(span.start, 0, extent, 1).toRect();
  const int first = std::max(covered.left(), 0);
  int count = covered.right() + 1 - first;
  const auto base = static_cast<std::uint32_t>(qCeil((first + 0.5 - span.start) * step * 65536) - 1);
  // The last step may reach one pixel past the image: that device pixel is
  // left unpainted.
  if (count > 0 && static_cast<int>((base + fixedStep * static_cast<std::uint32_t>(count - 1)) >> 16) >= span.length) {
    --count;
  }
  if (device < first || device >= first + count) return std::nullopt;
  return static_cast<int>((base + fixedStep * static_cast<std::uint32_t>(device - first)) >> 16);
}
