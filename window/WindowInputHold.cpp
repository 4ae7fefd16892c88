#include "WindowInputHold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

namespace {

// What the window system hands a window from the user, and what Qt makes of
// it for the controls (hover, tooltips, the context menu, shortcuts).
bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::GestureOverride:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::ToolTip:
    case QEvent::WhatsThis:
      return true;
    default:
      return false;
  }
}

}  // namespace

// On the application, so that the input is dropped before the window's own
// handling turns it into events of its controls, and whichever of them it
// was to reach.
WindowInputHold::WindowInputHold(QWidget* window) : window_(window) {
  QCoreApplication::instance()->installEventFilter(this);
}

bool WindowInputHold::InWindow(QObject* receiver) const {
  if (!window_) return false;
  if (receiver->isWidgetType()) return static_cast<QWidget*>(receiver)->window() == window_;
  return receiver->isWindowType() && receiver == window_->windowHandle();
}

bool WindowInputHold::eventFilter(QObject* receiver, QEvent* event) {
  return IsInput(event->type()) && InWindow(receiver);
}
