#include "Controls.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <limits>

TLabel::TLabel(QWidget* parent) : QLabel(parent) {}

void TLabel::SetCaption(const QString& caption) {
  setText(caption);
  if (fitted_) return;
  fitted_ = !widest_.isEmpty();
  Fit();
}

void TLabel::Fit() {
  if (!fitted_) {
    adjustSize();
    return;
  }
  QLabel measure;
  measure.setFont(font());
  measure.setStyle(style());
  measure.setContentsMargins(contentsMargins());
  QSize size;
  for (const QString& caption : widest_) {
    measure.setText(caption);
    size = size.expandedTo(measure.sizeHint());
  }
  resize(size);
}

bool TLabel::event(QEvent* event) {
  const bool handled = QLabel::event(event);
  // Fit the stored caption too, and again whenever the font or style that
  // measure it change.
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::FontChange:
    case QEvent::StyleChange:
      Fit();
      break;
    default:
      break;
  }
  return handled;
}

TButton::TButton(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
  setDefault(false);
}

void TButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

TScrollBar::TScrollBar(QWidget* parent) : QScrollBar(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

// Qt's scroll bar has its controls inverted, which puts Up, Down and the
// page keys the right way round for a scroll bar but turns Left and Right
// around (QScrollBarPrivate::init, qscrollbar.cpp, and
// QAbstractSlider::keyPressEvent; 6.4.2 and 6.8.2). The inversion stays,
// because the wheel's direction depends on it too; only Left and Right are
// taken here: toward the minimum and the maximum, the other way round
// where a horizontal bar is mirrored.
void TScrollBar::keyPressEvent(QKeyEvent* event) {
  const bool mirrored = orientation() == Qt::Horizontal && isRightToLeft();
  switch (event->key()) {
    case Qt::Key_Left:
      triggerAction(mirrored ? SliderSingleStepAdd : SliderSingleStepSub);
      break;
    case Qt::Key_Right:
      triggerAction(mirrored ? SliderSingleStepSub : SliderSingleStepAdd);
      break;
    default:
      QScrollBar::keyPressEvent(event);
      break;
  }
}

// The focus mark: a frame two pixels wide in the highlight colour, just
// inside the bar's edge and drawn over what the style drew, so the bar keeps
// its place and size. Four filled strips cost a few microseconds at each
// repaint, a drawn outline several times that; a bar without the focus
// costs nothing more.
void TScrollBar::paintEvent(QPaintEvent* event) {
  QScrollBar::paintEvent(event);
  shownThumb_ = Thumb();
  if (!hasFocus()) return;
  constexpr int kMark = 2;
  const QRect r = rect();
  const QColor colour = palette().color(QPalette::Highlight);
  QPainter painter(this);
  painter.fillRect(QRect(r.left(), r.top(), r.width(), kMark), colour);
  painter.fillRect(QRect(r.left(), r.bottom() - kMark + 1, r.width(), kMark), colour);
  painter.fillRect(QRect(r.left(), r.top() + kMark, kMark, r.height() - 2 * kMark), colour);
  painter.fillRect(QRect(r.right() - kMark + 1, r.top() + kMark, kMark, r.height() - 2 * kMark), colour);
}

QRect TScrollBar::Thumb() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

// Qt repaints the whole bar at every move (QAbstractSlider::sliderChange),
// and Fusion paints the shaft as one gradient and lines along its length.
// Qt's raster engine hands any fill of 96 spans (rows of device pixels) or
// more to its global thread pool and waits for it (qdrawhelper.cpp,
// QT_THREAD_PARALLEL_FILLS; both in 6.4.2 and 6.8.2): a third of each drag
// step at scale 1, half at 2. The thumb's old and new places are a few rows; two pixels more on each
// side take in Fusion's outline, one pixel outside the thumb, and the
// rounding at fractional scales. Fusion paints the rest of the bar alike
// whether it is hovered or pressed; other styles, Windows' among them,
// paint the shaft by the bar's state, which Qt repaints only in part, and
// are left to Qt, as is every change other than a move.
void TScrollBar::sliderChange(SliderChange change) {
  if (change != SliderValueChange || shownThumb_.isNull() ||
      style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
    QScrollBar::sliderChange(change);
    return;
  }
  update(shownThumb_.united(Thumb()).adjusted(-2, -2, 2, 2));
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  setMaxLength(std::numeric_limits<int>::max());
}

void TEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Qt has already moved the focus on; only a move to another control of
  // this window counts. Activating another window, opening a popup or a
  // dialog, or closing the window leaves the focus nowhere here.
  const QWidget* next = QApplication::focusWidget();
  if (next && next != this && next->window() == window() && window()->isVisible()) emit exited();
}

TClientArea::TClientArea(QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
  setBackgroundRole(QPalette::Window);
  viewport()->setBackgroundRole(QPalette::Window);
}
