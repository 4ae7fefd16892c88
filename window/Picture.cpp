#include "Picture.h"

#include <QPainter>

#include "DisplayConversion.h"
#include "PictureReadout.h"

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
// returns.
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
    // Qt's own path for 16-bit images converts far more slowly than this.
    if (display_.size() != bitmap_.size()) display_ = QImage(bitmap_.size(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap_.height(); ++y) {
      ConvertRgb16ToRgb32(reinterpret_cast<const std::uint16_t*>(bitmap_.constScanLine(y)),
                          reinterpret_cast<std::uint32_t*>(display_.scanLine(y)), bitmap_.width());
    }
    painter.drawImage(0, 0, display_);
  } else {
    painter.drawImage(0, 0, bitmap_);
  }
}
