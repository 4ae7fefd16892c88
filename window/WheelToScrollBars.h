// The wheel over one control moves two scroll bars, each as the wheel over
// that bar itself would: the events are handed on to the bars, so Qt's own
// steps apply, and the small steps of fine wheels and touchpads add up in
// the bar as they do there.
#pragma once

#include <QObject>
#include <QPointF>

#include <utility>

class QScrollBar;
class QWheelEvent;
class QWidget;

class WheelToScrollBars : public QObject {
 public:
  // Watches over; the vertical wheel moves vertical, and the horizontal
  // wheel, or the vertical one with Shift held, moves horizontal.
  WheelToScrollBars(QWidget* over, QScrollBar* vertical, QScrollBar* horizontal);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // On a scaled display Qt picks the control for a wheel by whole logical
  // pixels (QWidgetWindow::handleWheelEvent and QWidget::childAt; 6.4.2 and
  // 6.8.2): the picture's last device pixels go to the control around it,
  // and the one before its first to the picture. The wheel is the
  // picture's wherever the screen shows the picture (NearestPixel.h).
  bool ShowsOver(const QWidget* around, const QWheelEvent& wheel) const;

  // Hands on the given axes of wheel to bar; true when the bar took it.
  static bool HandOn(const QWheelEvent& wheel, Qt::Orientations axes,
                     Qt::KeyboardModifiers modifiers, QScrollBar* bar);

  QWidget* over_;
  std::pair<const QEvent*, QPointF> handedOn_;  // the last wheel over the picture itself
  QScrollBar* vertical_;
  QScrollBar* horizontal_;
};
