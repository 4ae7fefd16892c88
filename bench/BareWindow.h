// What the viewer's window is measured against: a bare Qt window with the
// same controls in the same places, written as the Qt documentation's
// examples write one, with nothing done for speed. Its picture is a QImage
// filled by the simplest correct loop, shown with update(), and shows the
// same pixels as the viewer's picture.
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

class BarePicture : public QWidget {
 public:
  explicit BarePicture(QWidget* parent);
  QImage image;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class BareWindow : public QWidget {
 public:
  BareWindow();

  // The bytes it shows, as if a file of them had been opened; they must
  // outlive the window.
  void SetData(const std::uint8_t* bytes, std::uint32_t size);

  QPushButton* open;
  QPushButton* draw;
  BarePicture* picture;
  QScrollBar* coarse;
  QScrollBar* fine;
  QLineEdit* width;
  QLabel* label;

 private:
  void Draw();

  const std::uint8_t* data_ = nullptr;
  std::uint32_t size_ = 0;
};
