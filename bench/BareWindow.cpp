/*
 * Lays out a form at fixed places and shows memory as a 256 by 256 picture of 15-bit pixels.
 * SetData keeps a pointer to the bytes; the draw button and both scroll bars lead to Draw, which
 * reads the controls afresh, fills the picture's image and asks for a repaint. Typing a width
 * redraws nothing until one of those three fires.
 */
#include "BareWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

BarePicture::BarePicture(QWidget* parent) : QWidget(parent), image(256, 256, QImage::Format_RGB32) {
  image.fill(Qt::white);
}

void BarePicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image);
}

BareWindow::BareWindow()
    : open(new QPushButton(QStringLiteral("Open File"), this)),
      draw(new QPushButton(QStringLiteral("Draw"), this)),
      picture(new BarePicture(this)),
      coarse(new QScrollBar(Qt::Vertical, this)),
      fine(new QScrollBar(Qt::Horizontal, this)),
      width(new QLineEdit(QStringLiteral("240"), this)),
      label(new QLabel(QStringLiteral("Label1"), this)) {
  setWindowTitle(QStringLiteral("Form1"));
  setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  setGeometry(218, 99, 397, 350);
  picture->setGeometry(8, 8, 256, 256);
  open->setGeometry(312, 8, 65, 25);
  draw->setGeometry(312, 40, 65, 25);
  label->setGeometry(8, 296, 80, 13);
  coarse->setGeometry(273, 8, 16, 257);
  coarse->setRange(0, 65536);
  coarse->setPageStep(256);
  width->setGeometry(312, 112, 57, 21);
  fine->setGeometry(8, 272, 257, 17);
  fine->setRange(0, 256);
  fine->setSingleStep(2);
  fine->setPageStep(16);
  connect(draw, &QPushButton::clicked, this, &BareWindow::Draw);
  connect(coarse, &QScrollBar::valueChanged, this, &BareWindow::Draw);
  connect(fine, &QScrollBar::valueChanged, this, &BareWindow::Draw);
}

void BareWindow::SetData(const std::uint8_t* bytes, std::uint32_t size) {
  data_ = bytes;
  size_ = size;
  // Lowering the maximum can pull the value down and so run Draw at once; the new bytes and size
  // must be stored before it.
  coarse->setMaximum(static_cast<int>(size >> 8));
}

// Word after word; one that is not wholly inside the data is 0xFFFF. A
// word holds red in bits 0-4, green in 5-9 and blue in 10-14, and is shown
// as the viewer's 5-6-5 bitmap shows it, green through six bits.
void BareWindow::Draw() {
  const std::uint32_t rowWidth = width->text().toUInt();
  // Width 240 and coarse at 3 give 3 * 240 * 2 = 1440, shown as 0x000005A0; fine at 4 moves the
  // start to 1448 but not the label.
  const std::uint32_t offset = static_cast<std::uint32_t>(coarse->value()) * rowWidth * 2;
  label->setText(QStringLiteral("0x") + QString::number(offset, 16).toUpper().rightJustified(8, QLatin1Char('0')));
  const std::uint32_t start = offset + 2 * static_cast<std::uint32_t>(fine->value());
  for (std::uint32_t y = 0; y < 256; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture->image.scanLine(static_cast<int>(y)));
    // Columns from rowWidth on keep what they held before.
    for (std::uint32_t x = 0; x < 256 && x < rowWidth; ++x) {
      const std::uint32_t at = start + 2 * (y * rowWidth + x);
      // Without the size test, size_ - 2 would wrap round for 0 or 1 byte and let reads past the
      // end through.
      const unsigned word = size_ >= 2 && at <= size_ - 2 ? data_[at] | data_[at + 1] << 8 : 0xFFFFu;
      const unsigned red = word & 31, green = word >> 5 & 31, blue = word >> 10 & 31;
      // The top bits fill the low ones: red 31 becomes 255, green 31 becomes 251.
      row[x] = qRgb(static_cast<int>(red << 3 | red >> 2), static_cast<int>(green << 3 | green >> 3),
                    static_cast<int>(blue << 3 | blue >> 2));
    }
  }
  picture->update();
}
