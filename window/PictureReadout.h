// What the picture shows under the pointer, told in words while the pointer
// is on it: in a tooltip that comes up once the pointer rests and then
// follows it from pixel to pixel, and in the picture's accessible
// description. The pixel is the one whose colour is on the screen pixel
// under the pointer, at any display scale. A pointer that comes to the
// picture without a move (a window placed under it, a pointer that jumps
// in from another window) rests there as one that moved in does.
#pragma once

#include <QBasicTimer>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QSinglePointEvent>
#include <QString>

#include <functional>
#include <optional>

class TImage;

class PictureReadout : public QObject {
 public:
  // The words for one pixel of the picture's bitmap.
  using Text = std::function<QString(QPoint pixel)>;

  explicit PictureReadout(TImage* picture);

  void SetText(Text text) { text_ = std::move(text); }
  // The words for the pixel under the pointer; empty when it is elsewhere.
  QString Pointed() const;
  // The picture has been redrawn: the pixel under the pointer may show
  // another word now.
  void Redrawn();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  class WheelNote;

  bool WindowEvent(QEvent* event);
  bool PictureEvent(QEvent* event);
  bool AroundEvent(QEvent* event);
  // Where a pointer event of the picture or the control around it took
  // place in the window, exactly.
  QPointF InWindow(const QWidget* control, const QSinglePointEvent& event) const;
  // The pixel of the bitmap on the screen at a place in the window (its
  // logical pixels), or nothing off the bitmap.
  std::optional<QPoint> PixelAt(const QPointF& inWindow) const;

  void MovedTo(const QPointF& inWindow, const QPoint& global);
  // The pointer came to the picture, with or without a move: without one,
  // it has rested once Qt's usual delay for a tooltip has passed.
  void ArrivedAt(const QPointF& inWindow, const QPoint& global);
  // The pointer has rested: the tooltip comes up.
  void Rested(const QPoint& global);
  void Left();
  void PointAt(std::optional<QPoint> pixel, const QPoint& global);
  void PointedChanged();
  void ShowTip();

  TImage* picture_;
  Text text_;
  WheelNote* wheel_;
  std::optional<QPointF> pointerAt_;  // where in the window the pointer is on the picture
  std::optional<QPoint> pointed_;     // the pixel there
  QPoint global_;                     // and where it is on the screen
  std::optional<QPointF> windowPointer_;  // where the pointer is in the window, exactly
  QBasicTimer rest_;                  // from an arrival to the rest, unless a move comes
};
