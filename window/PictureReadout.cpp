#include "PictureReadout.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QSinglePointEvent>
#include <QStyle>
#include <QTimerEvent>
#include <QToolTip>
#include <QWindow>

#include <utility>

#include "NearestPixel.h"
#include "Picture.h"
#include "PointerOnServer.h"

PictureReadout::PictureReadout(TImage* picture) : QObject(picture), picture_(picture) {
  picture->installEventFilter(this);
}

QString PictureReadout::Pointed() const { return pointed_ && text_ ? text_(*pointed_) : QString(); }

void PictureReadout::Redrawn() {
  if (std::exchange(wheelTookTip_, false)) tipUp_ = true;
  if (pointed_) PointedChanged();
}

bool PictureReadout::eventFilter(QObject* watched, QEvent* event) {
  if (watched != picture_) return WindowEvent(event);
  // The window's events come here once it is on the screen.
  if (event->type() == QEvent::Show && picture_->window()->windowHandle()) {
    picture_->window()->windowHandle()->installEventFilter(this);
  }
  // A picture that takes no input, as while a file is read, tells nothing.
  if (event->type() == QEvent::EnabledChange && !picture_->isEnabled()) PointerAt(std::nullopt, {});
  return false;
}

bool PictureReadout::WindowEvent(QEvent* event) {
  // Qt takes the tooltip down itself: at a press, a wheel, a change of the
  // focus or the active window, and a leave of any control (QTipLabel::
  // eventFilter, qtooltip.cpp; 6.4.2 and 6.8.2); the readout learns of it
  // at the window's next event. The wheel over the picture
  // moves the picture under the resting pointer, as a key does, and there
  // the tip comes back with the redraw and tells the new pixel.
  if (event->type() == QEvent::Wheel) {
    wheelTookTip_ = tipUp_;
  } else if (event->isInputEvent() || event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
    wheelTookTip_ = false;
  }
  if (tipUp_ && !QToolTip::isVisible()) tipUp_ = false;
  switch (event->type()) {
    case QEvent::MouseMove: {
      const auto* at = static_cast<QSinglePointEvent*>(event);
      place_ = Place{at->position(), at->globalPosition()};
      PointerAt(at->position(), at->globalPosition().toPoint());
      return false;
    }
    case QEvent::Enter: {
      const auto* at = static_cast<QSinglePointEvent*>(event);
      const QPointF inWindow = PointerOnServer(picture_->window()->windowHandle()).value_or(at->position());
      place_ = Place{inWindow, at->globalPosition()};
      PointerAt(inWindow, at->globalPosition().toPoint());
      return false;
    }
    case QEvent::Leave:
      // Qt's own leave as a modal dialog comes leaves the pointer where it
      // was; the server's means it went.
      if (event->spontaneous()) place_.reset();
      PointerAt(std::nullopt, {});
      return false;
    case QEvent::WindowBlocked:
      beforeModal_ = place_;
      return false;
    case QEvent::WindowUnblocked:
      ModalGone();
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      rest_.stop();  // rested again after the next move
      return false;
    default:
      return false;
  }
}

// The pointer rests once no move has come for Qt's usual delay for a
// tooltip; as for Qt's own tooltips, over the active window with no button
// held (QApplication's toolTipWakeUp, qapplication.cpp; 6.4.2 and 6.8.2).
void PictureReadout::timerEvent(QTimerEvent* event) {
  if (event->timerId() != rest_.timerId()) return QObject::timerEvent(event);
  rest_.stop();
  if (pointed_ && picture_->window()->isActiveWindow() && QGuiApplication::mouseButtons() == Qt::NoButton &&
      !Pointed().isEmpty()) {
    tipUp_ = true;
    ShowTip();
  }
}

// A modal dialog gone from over the window leaves the pointer where it was
// if no one moved it, and on Wayland and Windows nothing tells the window
// so: Qt sends a leave as the dialog comes and no enter as it goes
// (QGuiApplicationPrivate::showModalWindow, qguiapplication.cpp; 6.4.2 and
// 6.8.2), the system's own dialog under wine takes the pointer from the
// window, and no server sends anything while the pointer stays. The server
// is asked where it can be; elsewhere the last exact place is taken again
// if Qt's pointer position, in whole logical pixels, is less than one away.
void PictureReadout::ModalGone() {
  const std::optional<Place> before = std::exchange(beforeModal_, std::nullopt);
  QWidget* const window = picture_->window();
  if (!before || window->isHidden()) return;
  if (const auto onServer = PointerOnServer(window->windowHandle())) {
    if (!QRectF(window->rect()).contains(*onServer)) return;
    const QPointF global = before->global + (*onServer - before->inWindow);
    place_ = Place{*onServer, global};
    PointerAt(*onServer, global.toPoint());
    return;
  }
  const QPointF moved = QPointF(QCursor::pos()) - before->global;
  if (qAbs(moved.x()) < 1 && qAbs(moved.y()) < 1) {
    place_ = before;
    PointerAt(before->inWindow, before->global.toPoint());
  }
}

void PictureReadout::PointerAt(const std::optional<QPointF>& inWindow, const QPoint& global) {
  global_ = global;
  const std::optional<QPoint> pixel = inWindow && picture_->isEnabled() ? PixelAt(*inWindow) : std::nullopt;
  if (pixel) {
    rest_.start(picture_->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, picture_), this);
  } else {
    rest_.stop();
    if (std::exchange(tipUp_, false)) QToolTip::hideText();
  }
  if (pixel == pointed_) return;
  if (!pointed_) description_ = picture_->accessibleDescription();
  pointed_ = pixel;
  PointedChanged();
}

// The picture's pixel is the one painted on the device pixel under the
// pointer.
std::optional<QPoint> PictureReadout::PixelAt(const QPointF& inWindow) const {
  return PixelUnderPointer(inWindow, QPointF(picture_->mapTo(picture_->window(), QPoint(0, 0))),
                           picture_->devicePixelRatio(), picture_->Bitmap().size());
}

void PictureReadout::PointedChanged() {
  // Qt tells a screen reader of the new description itself
  // (QWidget::setAccessibleDescription; 6.4.2 and 6.8.2).
  picture_->setAccessibleDescription(pointed_ ? Pointed() : description_);
  if (tipUp_ && pointed_) ShowTip();
}

// A tip shown again with other words is updated in place, without a
// flicker, and moved to the pointer. It lets the pointer through to the
// picture: Qt puts it just below the pointer, and its window takes input as
// any window does (QTipLabel, qtooltip.cpp; 6.4.2 and 6.8.2), so a move
// down onto it took the pointer's moves and the wheel from the picture
// under it, and the wheel moved no bar.
void PictureReadout::ShowTip() {
  QToolTip::showText(global_, Pointed(), picture_);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->windowType() == Qt::ToolTip && window->isVisible() && window->windowHandle()) {
      window->windowHandle()->setFlag(Qt::WindowTransparentForInput);
    }
  }
}
