#include "TForm.h"

#include <QTimer>
#include <QVariant>

TForm::TForm(QWidget* parent) : QWidget(parent) {}

QRect TForm::StoredOuterGeometry() const { return property("outerGeometry").toRect(); }

void TForm::PlaceAtStoredGeometry() {
  const QRect outer = StoredOuterGeometry();
  if (outer.isNull()) return;
  move(outer.topLeft());
  resize(outer.size() - (frameGeometry().size() - size()));
}

void TForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (sized_) return;
  sized_ = true;
  // The window manager's frame is known only once the window is mapped.
  QTimer::singleShot(0, this, [this] {
    const QRect outer = StoredOuterGeometry();
    const QSize frame = frameGeometry().size() - size();
    if (!outer.isNull() && frame != QSize(0, 0)) resize(outer.size() - frame);
  });
}
