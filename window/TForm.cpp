#include "TForm.h"

#include <QBackingStore>
#include <QEvent>
#include <QVariant>
#include <QWindow>

TForm::TForm(QWidget* parent) : QWidget(parent) {}

void TForm::PaintNow() {
  repaint();
  // Qt's repaint() of the window leaves out the controls that paint
  // themselves opaquely, the whole client area among them, unless they wait
  // for a repaint of their own, and shows only what it painted
  // (QWidgetRepaintManager::paintAndFlush, DontDrawOpaqueChildren; 6.4.2
  // and 6.8.2). The rest is already right in the backing store and goes to
  // the screen from there.
  QBackingStore* store = backingStore();
  QWindow* handle = windowHandle();
  if (store && handle && handle->isExposed()) store->flush(QRegion(rect()), handle);
}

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
  // window, which it may tell in a move or resize some time after the show.
  // Without a window manager there is no frame and the size stays; once
  // anyone else has sized the window, it is theirs.
  const auto type = event->type();
  if (!frameCounted_ && isVisible() &&
      (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize)) {
    const QRect outer = StoredOuterGeometry();
    const QSize frame = frameGeometry().size() - size();
    if (outer.isNull() || size() != outer.size()) {
      frameCounted_ = true;
    } else if (frame != QSize(0, 0)) {
      frameCounted_ = true;
      resize(outer.size() - frame);
    }
  }
  return handled;
}
