// Which pixel of the picture a device pixel shows when the display is
// scaled (QT_SCALE_FACTOR, a desktop's scale): the one whose square,
// scaled, holds the device pixel's centre, and of two squares whose edge
// the centre is on, the first, as Qt rounds the edges of the area a
// control paints in (half a pixel up: at 1.5 a control at 3 paints from
// device pixel 5; NearestPixelTest holds both to it). The picture is
// painted by this rule, at the screen's own resolution (TImage), and the
// readout reads by it, so what a screen pixel shows and what the readout
// tells of it are the same pixel.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QSize>

#include <cmath>
#include <cstdint>
#include <optional>

// Along one axis: the picture starts at origin (in device pixels, inside
// one where a fraction is left) and each of its pixels is scale device
// pixels wide. Below 0 or past the picture's end where it shows none.
inline int NearestPixel(int device, double origin, double scale) {
  return static_cast<int>(std::ceil((device + 0.5 - origin) / scale)) - 1;
}

// Both axes, for a picture of size; nothing where none of it shows.
inline std::optional<QPoint> NearestPixel(QPoint device, QPointF origin, double scale, QSize size) {
  const QPoint pixel(NearestPixel(device.x(), origin.x(), scale), NearestPixel(device.y(), origin.y(), scale));
  if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= size.width() || pixel.y() >= size.height()) return std::nullopt;
  return pixel;
}

// The pixel under a pointer at a place in logical pixels, of a picture
// whose top left is at origin there: the place is taken back to the device
// pixel it is on. A device pixel of an X11, Wayland or Windows pointer is
// a whole number; Qt's division by the scale and the multiplication back
// leave a little less, which the slack takes back.
inline std::optional<QPoint> PixelUnderPointer(QPointF at, QPointF origin, double scale, QSize size) {
  constexpr double kDeviceSlack = 1.0 / 1024;
  const QPointF device = at * scale;
  return NearestPixel(QPoint(static_cast<int>(std::floor(device.x() + kDeviceSlack)),
                             static_cast<int>(std::floor(device.y() + kDeviceSlack))),
                      origin * scale, scale, size);
}

// One row of the picture spread out onto device pixels: device pixel x
// shows from[columns[x]]. SpreadTwice does the same where each pixel is
// two device pixels, from the first, far faster.
void Spread(const std::uint32_t* from, std::uint32_t* to, const int* columns, int count);
void SpreadTwice(const std::uint32_t* from, std::uint32_t* to, int count);
