#include "PictureReadout.h"

#include <QAccessible>
#include <QApplication>
#include <QBackingStore>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QTimerEvent>
#include <QToolTip>
#include <QWindow>
#include <QtMath>

#include "Controls.h"

namespace {

// A device pixel of an X11 or Wayland pointer is a whole number; Qt's
// division by the scale and the multiplication back leave a little less.
constexpr double kDeviceSlack = 1.0 / 1024;

}  // namespace

// Qt takes any tooltip down at a wheel event, from a filter on the whole
// application that sees the event before any control does. Over the
// picture a notch moves the picture under the resting pointer, as a key
// does, and the tip is to stay and tell the new pixel. This filter, put
// ahead of the tip's own each time the tip is shown, notes that the tip was
// up when a wheel event came; showing the tip again, or the next input of
// another kind, ends the note.
class PictureReadout::WheelNote : public QObject {
 public:
  using QObject::QObject;
  bool TipWasUp() const { return tipWasUp_; }
  void TipShown() {
    tipWasUp_ = false;
    QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Wheel) {
      if (QToolTip::isVisible()) tipWasUp_ = true;
    } else if (event->isInputEvent()) {
      tipWasUp_ = false;
    }
    return false;
  }

 private:
  bool tipWasUp_ = false;
};

PictureReadout::PictureReadout(TImage* picture)
    : QObject(picture), picture_(picture), wheel_(new WheelNote(this)) {
  // The pixel under the pointer is followed even with no button down.
  picture->setMouseTracking(true);
  picture->installEventFilter(this);
  // Qt gives a pointer event to the control whose rectangle holds the
  // position: Qt before 6.8 rounds it to whole logical pixels first, and
  // from 6.8 a control ends at its last whole logical pixel. At a scale
  // such as 1.5 or 2, the last device pixels of the picture's last column
  // and row go to the control around it, which passes them on here.
  if (QWidget* around = picture->parentWidget()) {
    around->setMouseTracking(true);
    around->installEventFilter(this);
  }
}

QString PictureReadout::Pointed() const { return pointed_ && text_ ? text_(*pointed_) : QString(); }

void PictureReadout::Redrawn() {
  if (pointed_) PointedChanged();
}

bool PictureReadout::eventFilter(QObject* watched, QEvent* event) {
  if (watched->isWindowType()) return WindowEvent(event);
  if (watched == picture_ && event->type() == QEvent::Show && picture_->window()->windowHandle()) {
    picture_->window()->windowHandle()->installEventFilter(this);
  }
  if (event->type() == QEvent::EnabledChange && watched == picture_ && !picture_->isEnabled()) Left();
  // A picture that takes no input, as while a file is read, tells nothing.
  if (!picture_->isEnabled()) return false;
  if (watched == picture_) return PictureEvent(event);
  return AroundEvent(event);
}

// The window's own pointer events, which come before any control's: where
// the pointer is in the window, exactly; and a move off the picture's
// pixels, or out of the window, leaves the picture, whichever control Qt
// gives the move to. (The control around the picture, given its last
// device pixels, hears nothing of a move from there on to another control
// inside it.)
bool PictureReadout::WindowEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
      windowPointer_ = static_cast<QSinglePointEvent*>(event)->position();
      if (event->type() == QEvent::MouseMove && pointerAt_ && !PixelAt(*windowPointer_)) Left();
      return false;
    case QEvent::Leave:
      windowPointer_.reset();
      if (pointerAt_) Left();
      return false;
    default:
      return false;
  }
}

bool PictureReadout::PictureEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove: {
      const auto* move = static_cast<QMouseEvent*>(event);
      MovedTo(InWindow(picture_, *move), move->globalPosition().toPoint());
      return false;
    }
    case QEvent::Enter: {
      const auto* enter = static_cast<QEnterEvent*>(event);
      ArrivedAt(InWindow(picture_, *enter), enter->globalPosition().toPoint());
      return false;
    }
    case QEvent::Leave:
      // Qt also says the picture is left when the pointer goes on to the
      // last device pixels that the control around passes on.
      if (!windowPointer_ || !PixelAt(*windowPointer_)) Left();
      return false;
    case QEvent::ToolTip: {
      // Qt gives the place of the rest rounded to logical pixels; the last
      // move or arrival gave it exactly.
      const auto* help = static_cast<QHelpEvent*>(event);
      if (!pointerAt_) MovedTo(picture_->mapTo(picture_->window(), QPointF(help->pos())), help->globalPos());
      Rested(help->globalPos());
      if (Pointed().isEmpty()) event->ignore();
      return true;
    }
    default:
      return false;
  }
}

// Events of the control around the picture that fall on the picture's own
// device pixels.
bool PictureReadout::AroundEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove: {
      const auto* move = static_cast<QMouseEvent*>(event);
      const QPointF inWindow = InWindow(picture_->parentWidget(), *move);
      if (!PixelAt(inWindow)) {
        if (pointerAt_) Left();
        return false;
      }
      MovedTo(inWindow, move->globalPosition().toPoint());
      // Qt starts taking the tip down at the leave; showing it again from
      // a place off the picture keeps it.
      if (QToolTip::isVisible()) ShowTip();
      return false;
    }
    case QEvent::Enter: {
      const auto* enter = static_cast<QEnterEvent*>(event);
      const QPointF inWindow = InWindow(picture_->parentWidget(), *enter);
      if (PixelAt(inWindow)) ArrivedAt(inWindow, enter->globalPosition().toPoint());
      return false;
    }
    case QEvent::ToolTip:
      if (!pointerAt_ || !PixelAt(*pointerAt_)) return false;
      Rested(static_cast<QHelpEvent*>(event)->globalPos());
      return true;
    default:
      return false;
  }
}

void PictureReadout::timerEvent(QTimerEvent* event) {
  if (event->timerId() != rest_.timerId()) return QObject::timerEvent(event);
  rest_.stop();
  // As Qt's own tooltips: over the active window, with no button held.
  if (pointerAt_ && picture_->window()->isActiveWindow() && QGuiApplication::mouseButtons() == Qt::NoButton) {
    Rested(global_);
  }
}

// The pointer's position is taken back to the device pixel it is on, and
// the picture's pixel is the one Qt paints there, from where the picture's
// top-left corner falls, on the window's own kind of pixels.
QPointF PictureReadout::InWindow(const QWidget* control, const QSinglePointEvent& event) const {
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
  // Qt before 6.8 rounds the position it gives a control to whole logical
  // pixels; the window's own event, which comes just before, has it exactly.
  if (windowPointer_ && event.type() == QEvent::MouseMove) return *windowPointer_;
#endif
  return control->mapTo(control->window(), event.position());
}

std::optional<QPoint> PictureReadout::PixelAt(const QPointF& inWindow) const {
  const double scale = picture_->devicePixelRatio();
  const QPointF device = inWindow * scale;
  return painted_.At(QPoint(qFloor(device.x() + kDeviceSlack), qFloor(device.y() + kDeviceSlack)), scale,
                     picture_->mapTo(picture_->window(), QPoint(0, 0)), picture_->Bitmap().size(),
                     ScreenFormat());
}

// The pixel format the window is painted in: its backing store's image
// where it has one, as every raster platform does.
QImage::Format PictureReadout::ScreenFormat() const {
  QBackingStore* store = picture_->window()->backingStore();
  QPaintDevice* device = store ? store->paintDevice() : nullptr;
  if (device && device->devType() == QInternal::Image) return static_cast<QImage*>(device)->format();
  return QImage::Format_RGB32;
}

void PictureReadout::MovedTo(const QPointF& inWindow, const QPoint& global) {
  // Qt times the rest from a move itself.
  rest_.stop();
  pointerAt_ = inWindow;
  PointAt(PixelAt(inWindow), global);
}

void PictureReadout::ArrivedAt(const QPointF& inWindow, const QPoint& global) {
  MovedTo(inWindow, global);
  if (pointed_) rest_.start(picture_->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, picture_), this);
}

void PictureReadout::Rested(const QPoint& global) {
  PointAt(pointerAt_ ? PixelAt(*pointerAt_) : std::nullopt, global);
  if (Pointed().isEmpty()) {
    QToolTip::hideText();
  } else {
    ShowTip();
  }
}

void PictureReadout::Left() {
  rest_.stop();
  pointerAt_.reset();
  PointAt(std::nullopt, {});
}

void PictureReadout::PointAt(std::optional<QPoint> pixel, const QPoint& global) {
  global_ = global;
  if (pixel == pointed_) return;
  pointed_ = pixel;
  if (!pointed_) QToolTip::hideText();
  PointedChanged();
}

void PictureReadout::PointedChanged() {
  // A tooltip shown while the pointer is on the picture is this one's; a
  // hidden one waits for the pointer to rest again, unless it was the
  // wheel that took it down.
  if (pointed_ && (QToolTip::isVisible() || wheel_->TipWasUp())) ShowTip();
  QAccessibleEvent changed(picture_, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&changed);
}

void PictureReadout::ShowTip() {
  // Tied to the whole picture: Qt would hide a tip tied to the one pixel
  // when the pointer's position rounded to logical pixels left it, which at
  // a scale such as 1.5 happens while the pointer is still on the pixel. A
  // visible tip is updated in place, without a flicker.
  QToolTip::showText(global_, Pointed(), picture_, picture_->rect() & QRect(QPoint(0, 0), picture_->Bitmap().size()));
  wheel_->TipShown();
}
