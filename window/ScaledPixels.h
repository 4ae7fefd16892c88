// Which pixel of the picture is on a given pixel of the screen when the
// display is scaled (QT_SCALE_FACTOR, a desktop's scale). Qt's raster
// engine paints the picture's logical pixels onto device pixels by a rule
// of its own, which differs between Qt versions, the screen's pixel format
// and where the picture starts within a device pixel. So the rule is not
// worked out here but read off Qt itself: an image whose every pixel names
// its column and row is painted as the picture is painted, and what landed
// on each device pixel is read back.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

#include <optional>

class PaintedPixels {
 public:
  // The pixel of a picture of `size` painted on device pixel `device` of a
  // window scaled by `scale`, with the picture's top-left corner at
  // `origin` in the window's logical pixels, on a screen of `format`; or
  // nothing where none of the picture is painted there. The answer for one
  // scale, place and format is kept until another is asked for.
  std::optional<QPoint> At(QPoint device, double scale, QPoint origin, QSize size,
                           QImage::Format format);

 private:
  void Probe();

  QImage probe_;  // what each device pixel shows: red the column, green the row
  double scale_ = 0;
  QPoint origin_;
  QSize size_;
  QImage::Format format_ = QImage::Format_Invalid;
};
