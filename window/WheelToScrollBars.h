// The wheel over one control moves two scroll bars, each as the wheel over
// that bar itself would: the events are handed on to the bars, so Qt's own
// steps apply, and the small steps of fine wheels and touchpads add up in
// the bar as they do there.
#pragma once

#include <QObject>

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
  // Hands on the given axes of wheel to bar; true when the bar took it.
  static bool HandOn(const QWheelEvent& wheel, Qt::Orientations axes,
                     Qt::KeyboardModifiers modifiers, QScrollBar* bar);

  QScrollBar* vertical_;
  QScrollBar* horizontal_;
};
