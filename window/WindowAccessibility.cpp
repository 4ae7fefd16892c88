#include "WindowAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollArea>
#include <QScrollBar>

#include "Controls.h"
#include "Picture.h"
#include "TForm.h"

namespace {

// Qt's scrolling puts layers between a client area's controls and the
// window: the area itself, its viewport, the widget the controls stand on
// and the holders of its scroll bars.
bool IsLayerOf(const TClientArea& area, const QWidget* widget) {
  return widget == &area || widget == area.viewport() || widget == area.widget() ||
         widget == area.verticalScrollBar()->parentWidget() ||
         widget == area.horizontalScrollBar()->parentWidget();
}

// What a screen reader meets in a client area: the controls, then the
// area's own scroll bars while they are shown.
QWidgetList ControlsIn(const TClientArea& area) {
  QWidgetList controls;
  if (QWidget* content = area.widget()) {
    for (QWidget* control : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!control->isWindow()) controls << control;
    }
  }
  for (QScrollBar* bar : {area.verticalScrollBar(), area.horizontalScrollBar()}) {
    if (bar->isVisible()) controls << bar;
  }
  return controls;
}

// The controls of a window, its client areas' layers left out.
QWidgetList ControlsOf(const QWidget* window) {
  QWidgetList controls;
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isWindow()) continue;
    if (const auto* area = qobject_cast<TClientArea*>(child)) {
      controls << ControlsIn(*area);
    } else {
      controls << child;
    }
  }
  return controls;
}

// The window: a frame, named by its caption (QAccessibleWidget names a
// window so), whose children are its controls.
class FrameAccessibility : public QAccessibleWidget {
 public:
  explicit FrameAccessibility(TForm* window) : QAccessibleWidget(window, QAccessible::Window) {}

  int childCount() const override { return static_cast<int>(ControlsOf(widget()).size()); }
  QAccessibleInterface* child(int index) const override {
    const QWidgetList controls = ControlsOf(widget());
    if (index < 0 || index >= controls.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(controls.at(index));
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    return static_cast<int>(ControlsOf(widget()).indexOf(qobject_cast<QWidget*>(child->object())));
  }
};

// A layer of a client area. Nothing leads down to it, but Qt gives each
// control its parent widget as its accessible parent, so a screen reader
// that walks up from a control comes here: it is led on to the window
// straight away, and finds the window's controls here too, so that a
// control stands at the same place among its parent's children either way.
class LayerAccessibility : public QAccessibleWidget {
 public:
  explicit LayerAccessibility(QWidget* layer) : QAccessibleWidget(layer, QAccessible::Client) {}

  QAccessibleInterface* parent() const override { return Frame(); }
  int childCount() const override { return Frame()->childCount(); }
  QAccessibleInterface* child(int index) const override { return Frame()->child(index); }
  int indexOfChild(const QAccessibleInterface* child) const override { return Frame()->indexOfChild(child); }

 private:
  QAccessibleInterface* Frame() const { return QAccessible::queryAccessibleInterface(widget()->window()); }
};

// The picture, a graphic, whose description the readout keeps.
class PictureAccessibility : public QAccessibleWidget {
 public:
  explicit PictureAccessibility(TImage* picture) : QAccessibleWidget(picture, QAccessible::Graphic) {}
};

// Asked once for each object, with the name of its own class first; a
// widget that is going away is no longer of its class and gets Qt's own.
QAccessibleInterface* AccessibilityFor(const QString& className, QObject* object) {
  if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className())) {
    return nullptr;
  }
  auto* widget = static_cast<QWidget*>(object);
  if (auto* window = qobject_cast<TForm*>(widget)) return new FrameAccessibility(window);
  if (auto* picture = qobject_cast<TImage*>(widget)) return new PictureAccessibility(picture);
  if (!qobject_cast<TForm*>(widget->window())) return nullptr;
  for (QWidget* above = widget; above && !above->isWindow(); above = above->parentWidget()) {
    if (const auto* area = qobject_cast<TClientArea*>(above)) {
      return IsLayerOf(*area, widget) ? new LayerAccessibility(widget) : nullptr;
    }
  }
  return nullptr;
}

}  // namespace

void InstallWindowAccessibility() {
  static const bool installed = (QAccessible::installFactory(AccessibilityFor), true);
  (void)installed;
}
