// What the picture shows under the pointer, told in words while the pointer
// is on it: in a tooltip that comes up once the pointer rests and then
// follows it from pixel to pixel, and in the picture's accessible
// description. The pixel is the one whose colour is on the screen pixel
// under the pointer, at any display scale (NearestPixel.h). A pointer that
// comes to the picture without a move (a window placed under it, a pointer
// that jumps in from another window) rests there as one that moved in does.
//
// The place of the pointer comes from the window's own pointer events,
// which hold it exactly, and at an arrival from the display server where
// it can be asked (PointerOnServer.h); not from the picture's own: Qt
// picks the control for an event by the place rounded to logical pixels
// in 6.4.2, and by whole logical pixels of the control's rectangle in
// 6.8.2 (QWidgetWindow::handleMouseEvent), so that the last device pixels
// of the picture at a scale such as 2 go to the control around it.
#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QPoint>
#include <QPointF>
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
  bool WindowEvent(QEvent* event);
  void ModalGone();
  // The pointer is at a place in the window (its logical pixels), or
  // has left it.
  void PointerAt(const std::optional<QPointF>& inWindow, const QPoint& global);
  // The pixel of the bitmap on the screen at a place in the window, or
  // nothing off the bitmap.
  std::optional<QPoint> PixelAt(const QPointF& inWindow) const;
  void PointedChanged();
  void ShowTip();

  // Where the pointer was last seen in the window, exactly, and on the
  // screen.
  struct Place {
    QPointF inWindow;
    QPointF global;
  };

  TImage* picture_;
  Text text_;
  std::optional<Place> place_;        // until it leaves the window
  std::optional<Place> beforeModal_;  // while a modal dialog is up
  std::optional<QPoint> pointed_;  // the pixel under the pointer
  QPoint global_;                  // and where the pointer is on the screen
  QString description_;            // the picture's own, told while no pixel is
  QBasicTimer rest_;               // from the last move to the rest
  bool tipUp_ = false;             // the tooltip shows this readout and follows the pointer
  bool wheelTookTip_ = false;      // since the last input of another kind
};
