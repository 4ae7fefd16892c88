#include "TForm.h"

#include <QEvent>
#include <QVariant>

TForm::TForm(QWidget* parent) : QWidget(parent) {}

QRect TForm::StoredOuterGeometry() const { return property("outerGeometry").toRect(); }

void TForm::PlaceAtStoredGeometry() {
  const QRect outer = StoredOuterGeometry();
  if (outer.isNull()) return;
  move(outer.topLeft());
  resize(outer.size());
}

bool TForm::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // The frame's size is known only after the window manager has framed the
  // window, which it tells in a move or resize some time after the show.
  // Without a window manager there is no frame and the size stays.
  if (!frameCounted_ && isVisible() &&
      (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
    const QSize frame = frameGeometry().size() - size();
    const QRect outer = StoredOuterGeometry();
    if (frame != QSize(0, 0) && !outer.isNull()) {
      frameCounted_ = true;
      resize(outer.size() - frame);
    }
  }
  return handled;
}
