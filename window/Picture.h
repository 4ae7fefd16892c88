// The picture: the frame's bitmap as the screen shows it.
#pragma once

#include <QImage>
#include <QWidget>

#include <vector>

class PictureReadout;
class QPainter;

// Shows a bitmap unscaled from its top-left corner. The bitmap is 5-6-5 as
// the viewer writes it; it is converted for the screen at each paint, so the
// screen always shows what the bitmap holds. What a pixel shows is told by
// the picture's readout (PictureReadout).
class TImage : public QWidget {
  Q_OBJECT
 public:
  explicit TImage(QWidget* parent = nullptr);

  QImage& Bitmap() { return bitmap_; }
  const QImage& Bitmap() const { return bitmap_; }
  void SetBitmap(QImage bitmap);
  // Repaints the picture on screen at once, before returning, and brings
  // the readout of the pixel under the pointer up to date.
  void Refresh();

  PictureReadout& Readout() { return *readout_; }
  const PictureReadout& Readout() const { return *readout_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void DrawAtDeviceResolution(QPainter& painter, const QImage& image);

  QImage bitmap_;
  QImage display_;  // the bitmap as 32-bit pixels, reused from paint to paint
  QImage device_;   // and at the device's resolution, where the display is scaled
  std::vector<int> columns_;  // the bitmap's column on each of device_'s
  PictureReadout* readout_;
};
