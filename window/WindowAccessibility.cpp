#include "WindowAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "Picture.h"
#include "TForm.h"

namespace {

// Asked once for each object, with the name of its own class first; a
// widget that is going away is no longer of its class and gets Qt's own.
QAccessibleInterface* AccessibilityFor(const QString& className, QObject* object) {
  if (!object || className != QLatin1String(object->metaObject()->className())) return nullptr;
  if (auto* window = qobject_cast<TForm*>(object)) return new QAccessibleWidget(window, QAccessible::Window);
  if (auto* picture = qobject_cast<TImage*>(object)) return new QAccessibleWidget(picture, QAccessible::Graphic);
  return nullptr;
}

}  // namespace

void InstallWindowAccessibility() {
  static const bool installed = (QAccessible::installFactory(AccessibilityFor), true);
  (void)installed;
}
