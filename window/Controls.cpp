#include "Controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <QtMath>

#include <limits>

#include "DisplayConversion.h"
#include "ScaledPixels.h"

namespace {

// The picture to a screen reader: while the pointer is on it, its
// description is the readout of the pixel under the pointer; otherwise the
// description it was given.
class PictureAccessibility : public QAccessibleWidget {
 public:
  explicit PictureAccessibility(TImage* image) : QAccessibleWidget(image, QAccessible::Graphic) {}

  QString text(QAccessible::Text which) const override {
    if (which == QAccessible::Description) {
      const QString pixel = static_cast<const TImage*>(widget())->PointedPixelReadout();
      if (!pixel.isEmpty()) return pixel;
    }
    return QAccessibleWidget::text(which);
  }
};

QAccessibleInterface* PictureAccessibilityFor(const QString&, QObject* object) {
  auto* image = qobject_cast<TImage*>(object);
  return image ? new PictureAccessibility(image) : nullptr;
}

// A device pixel of an X11 or Wayland pointer is a whole number; Qt's
// division by the scale and the multiplication back leave a little less.
constexpr double kDeviceSlack = 1.0 / 1024;

}  // namespace

// Qt takes any tooltip down at a wheel event, from a filter on the whole
// application that sees the event before any control does. Over the
// picture a notch moves the picture under the resting pointer, as a key
// does, and the tooltip is to stay and tell the new pixel. This filter is
// put ahead of the tooltip's own each time the tip is shown, notes whether
// the tip was up when a wheel event came, and keeps the note for the rest
// of that round of the event loop, in which the wheel's redraw runs.
class TipThroughWheel : public QObject {
 public:
  using QObject::QObject;
  bool TipWasUp() const { return tipWasUp_; }
  void GoFirst() { QCoreApplication::instance()->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Wheel && !tipWasUp_ && QToolTip::isVisible()) {
      tipWasUp_ = true;
      QTimer::singleShot(0, this, [this] { tipWasUp_ = false; });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool tipWasUp_ = false;
};

TImage::TImage(QWidget* parent)
    : QWidget(parent), enteredRest_(new QTimer(this)), tipThroughWheel_(new TipThroughWheel(this)) {
  // paintEvent covers the whole control, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The pixel under the pointer is followed even with no button down.
  setMouseTracking(true);
  // Qt 6.4 gives a pointer event to the control under the position rounded
  // to logical pixels: at a scale of 2 or more, the last device pixels of
  // the picture's last column and row round to 256 and go to the control
  // around the picture, which passes them on here.
  if (parent) {
    parent->setMouseTracking(true);
    parent->installEventFilter(this);
  }
  // Qt on Windows gives the move that brings the pointer into the window as
  // an Enter alone, and its tooltip waits for a move; so a rest after that
  // entry is timed here, as Qt times one after a move.
  enteredRest_->setSingleShot(true);
  connect(enteredRest_, &QTimer::timeout, this, [this] {
    if (pointerAt_ && isActiveWindow() && QGuiApplication::mouseButtons() == Qt::NoButton &&
        !QToolTip::isVisible()) {
      RestedAt(*pointerAt_, pointer_);
    }
  });
  static const bool accessibilityInstalled =
      (QAccessible::installFactory(PictureAccessibilityFor), true);
  (void)accessibilityInstalled;
}

void TImage::SetBitmap(QImage bitmap) {
  bitmap_ = std::move(bitmap);
  update();
}

// Qt's repaint() paints the picture, and every other control that waits for
// a repaint, the moved scroll bar and the new label among them, into the
// window's backing store and hands that to the window system before it
// returns.
void TImage::Refresh() {
  repaint();
  if (pointed_) PointedPixelChanged();  // the pixel may show another word now
}

void TImage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect picture(QPoint(0, 0), bitmap_.size());
  if (!picture.contains(event->rect())) painter.fillRect(rect(), palette().window());
  if (bitmap_.isNull()) return;

  if (bitmap_.format() == QImage::Format_RGB16) {
    // Qt's own path for 16-bit images converts far more slowly than this.
    if (display_.size() != bitmap_.size()) display_ = QImage(bitmap_.size(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap_.height(); ++y) {
      ConvertRgb16ToRgb32(reinterpret_cast<const std::uint16_t*>(bitmap_.constScanLine(y)),
                          reinterpret_cast<std::uint32_t*>(display_.scanLine(y)), bitmap_.width());
    }
    painter.drawImage(0, 0, display_);
  } else {
    painter.drawImage(0, 0, bitmap_);
  }
}

QString TImage::PointedPixelReadout() const {
  return pointed_ && pixelReadout_ ? pixelReadout_(*pointed_) : QString();
}

// The pointer's position is taken back to the device pixel it is on, and
// the picture's pixel is the one Qt paints there, from where the picture's
// top-left corner falls, on the window's own kind of pixels.
std::optional<QPoint> TImage::PixelAt(const QPointF& inWindow) const {
  const double scale = devicePixelRatio();
  const QPointF device = inWindow * scale;
  return painted_.At(QPoint(qFloor(device.x() + kDeviceSlack), qFloor(device.y() + kDeviceSlack)), scale,
                     mapTo(window(), QPoint(0, 0)), bitmap_.size(), ScreenFormat());
}

// The pixel format the window is painted in: its backing store's image
// where it has one, as every raster platform does.
QImage::Format TImage::ScreenFormat() const {
  QBackingStore* store = window()->backingStore();
  QPaintDevice* device = store ? store->paintDevice() : nullptr;
  if (device && device->devType() == QInternal::Image) return static_cast<QImage*>(device)->format();
  return QImage::Format_RGB32;
}

bool TImage::event(QEvent* event) {
  if (event->type() == QEvent::Show && window()->windowHandle()) {
    window()->windowHandle()->installEventFilter(this);
  }
  if (event->type() == QEvent::Enter) {
    const auto* enter = static_cast<QEnterEvent*>(event);
    EnteredAt(windowPointer_.value_or(mapTo(window(), enter->position())), enter->globalPosition().toPoint());
  }
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  // The tooltip event gives the position rounded to logical pixels; the
  // last move gave it exactly.
  const auto* help = static_cast<QHelpEvent*>(event);
  RestedAt(pointerAt_.value_or(mapTo(window(), QPointF(help->pos()))), help->globalPos());
  if (PointedPixelReadout().isEmpty()) event->ignore();
  return true;
}

// Events of the control around the picture that fall on the picture's own
// device pixels; and the pointer leaving those pixels for the control
// around, or leaving it.
bool TImage::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (watched == window()->windowHandle()) {
    if (type == QEvent::MouseMove || type == QEvent::Enter) {
      windowPointer_ = static_cast<QSinglePointEvent*>(event)->position();
      // A move to a place off the picture's pixels leaves it, whichever
      // control Qt gives the move to: the control around the picture, which
      // can be given the picture's last device pixels, hears nothing of a
      // move from there on to another control inside it.
      if (type == QEvent::MouseMove && pointerAt_ && !PixelAt(*windowPointer_)) Left();
    }
    return false;
  }
  if (watched != parent()) return QWidget::eventFilter(watched, event);
  if (type == QEvent::MouseMove) {
    const auto* move = static_cast<QMouseEvent*>(event);
    const QPointF inWindow = InWindow(*move);
    if (!PixelAt(inWindow)) {
      if (pointerAt_) Left();
      return false;
    }
    MovedTo(inWindow, move->globalPosition().toPoint());
    // Qt starts taking the tip down at the leave; showing it again from a
    // place off this control keeps it.
    if (QToolTip::isVisible()) ShowTip();
  } else if (type == QEvent::Leave && pointerAt_ && !underMouse()) {
    Left();
  } else if (type == QEvent::ToolTip && pointerAt_ && PixelAt(*pointerAt_)) {
    RestedAt(*pointerAt_, static_cast<QHelpEvent*>(event)->globalPos());
    return true;
  }
  return false;
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
  MovedTo(InWindow(*event), event->globalPosition().toPoint());
  event->accept();
}

// Qt 6.4 rounds the position it gives a widget to whole logical pixels;
// the window's own event, which comes just before, has it exactly.
QPointF TImage::InWindow(const QMouseEvent& move) const {
  return windowPointer_.value_or(mapTo(window(), move.position()));
}

void TImage::MovedTo(const QPointF& inWindow, const QPoint& global) {
  enteredRest_->stop();  // Qt times the rest after a move
  ++moves_;
  pointerAt_ = inWindow;
  PointAt(PixelAt(inWindow), global);
}

void TImage::EnteredAt(const QPointF& inWindow, const QPoint& global) {
  MovedTo(inWindow, global);
  enteredRest_->start(style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, this));
}

void TImage::RestedAt(const QPointF& inWindow, const QPoint& global) {
  PointAt(PixelAt(inWindow), global);
  if (PointedPixelReadout().isEmpty()) {
    QToolTip::hideText();
  } else {
    ShowTip();
  }
}

// Qt also sends a leave when the pointer goes on to the last device pixels
// that the control around passes on; only when no move on the picture
// follows in the same round of the event loop has the pointer left it.
void TImage::leaveEvent(QEvent* event) {
  QTimer::singleShot(0, this, [this, movesAtLeave = moves_] {
    if (moves_ == movesAtLeave) Left();
  });
  QWidget::leaveEvent(event);
}

void TImage::Left() {
  enteredRest_->stop();
  pointerAt_.reset();
  PointAt(std::nullopt, {});
}

void TImage::PointAt(std::optional<QPoint> pixel, const QPoint& global) {
  pointer_ = global;
  if (pixel == pointed_) return;
  pointed_ = pixel;
  if (!pointed_) QToolTip::hideText();
  PointedPixelChanged();
}

void TImage::PointedPixelChanged() {
  // A tooltip shown while the pointer is on the picture is this one's; a
  // hidden one waits for the pointer to rest again, unless it was the wheel
  // that took it down.
  if (pointed_ && (QToolTip::isVisible() || tipThroughWheel_->TipWasUp())) ShowTip();
  QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&changed);
}

void TImage::ShowTip() {
  // Tied to the whole picture: Qt would hide a tip tied to the one pixel
  // when the pointer's position rounded to logical pixels left it, which at
  // a scale such as 1.5 happens while the pointer is still on the pixel. A
  // visible tip is updated in place, without a flicker.
  QToolTip::showText(pointer_, PointedPixelReadout(), this, rect() & QRect(QPoint(0, 0), bitmap_.size()));
  tipThroughWheel_->GoFirst();
}

TLabel::TLabel(QWidget* parent) : QLabel(parent) {}

void TLabel::SetCaption(const QString& caption) {
  setText(caption);
  adjustSize();
}

bool TLabel::event(QEvent* event) {
  const bool handled = QLabel::event(event);
  // Fit the stored caption too, and again whenever the font or style that
  // measure it change.
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::FontChange:
    case QEvent::StyleChange:
      adjustSize();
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
// around. The inversion stays, because the wheel's direction depends on it
// too; only Left and Right are taken here: toward the minimum and the
// maximum, the other way round where a horizontal bar is mirrored.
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

QWidgetList TClientArea::AccessibleControls() const {
  QWidgetList controls;
  if (QWidget* content = widget()) {
    for (QWidget* control : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!control->isWindow()) controls << control;
    }
  }
  for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
    if (bar->isVisible()) controls << bar;
  }
  return controls;
}

bool TClientArea::IsLayer(const QWidget* widget) const {
  return widget && (widget == this || widget == viewport() || widget == this->widget() ||
                    widget == verticalScrollBar()->parentWidget() ||
                    widget == horizontalScrollBar()->parentWidget());
}
