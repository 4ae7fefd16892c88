#include "WheelToScrollBars.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include "NearestPixel.h"

WheelToScrollBars::WheelToScrollBars(QWidget* over, QScrollBar* vertical, QScrollBar* horizontal)
    : QObject(over), over_(over), vertical_(vertical), horizontal_(horizontal) {
  over->installEventFilter(this);
  if (over->parentWidget()) over->parentWidget()->installEventFilter(this);
}

bool WheelToScrollBars::ShowsOver(const QWidget* around, const QWheelEvent& wheel) const {
  return PixelUnderPointer(wheel.position(), QPointF(over_->mapTo(around, QPoint(0, 0))), over_->devicePixelRatio(),
                           over_->size())
      .has_value();
}

bool WheelToScrollBars::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Wheel) return QObject::eventFilter(watched, event);
  const auto& wheel = *static_cast<QWheelEvent*>(event);
  // The picture's own wheel that no bar took comes on here too, the same
  // event at the same place on the screen.
  if (watched == over_) handedOn_ = {event, wheel.globalPosition()};
  const bool passedOn = watched != over_ && handedOn_.first == event && handedOn_.second == wheel.globalPosition();
  if (passedOn || !ShowsOver(static_cast<QWidget*>(watched), wheel)) return false;
  const QPoint angle = wheel.angleDelta();
  bool taken = false;
  if (wheel.modifiers() & Qt::ShiftModifier) {
    // Shift picks the fine bar here; over a bar it would mean a page step.
    taken = HandOn(wheel, Qt::Horizontal | Qt::Vertical, wheel.modifiers() & ~Qt::ShiftModifier,
                   horizontal_);
  } else {
    // A touchpad may move both ways at once: each bar gets its own axis.
    if (angle.y() != 0) taken |= HandOn(wheel, Qt::Vertical, wheel.modifiers(), vertical_);
    if (angle.x() != 0) taken |= HandOn(wheel, Qt::Horizontal, wheel.modifiers(), horizontal_);
  }
  // A wheel that no bar took goes on to the controls around, as it would
  // from a bar at its end.
  event->setAccepted(taken);
  return taken;
}

bool WheelToScrollBars::HandOn(const QWheelEvent& wheel, Qt::Orientations axes,
                               Qt::KeyboardModifiers modifiers, QScrollBar* bar) {
  const auto only = [axes](QPoint delta) {
    return QPoint(axes & Qt::Horizontal ? delta.x() : 0, axes & Qt::Vertical ? delta.y() : 0);
  };
  const QPointF global = wheel.globalPosition();
  QWheelEvent handed(bar->mapFromGlobal(global), global, only(wheel.pixelDelta()),
                     only(wheel.angleDelta()), wheel.buttons(),
                     modifiers, wheel.phase(), wheel.inverted(), wheel.source(),
                     wheel.pointingDevice());
  handed.setTimestamp(wheel.timestamp());
  // Sent straight to the bar: the focus stays where it is.
  QCoreApplication::sendEvent(bar, &handed);
  return handed.isAccepted();
}
