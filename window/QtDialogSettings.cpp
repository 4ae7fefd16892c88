#include "QtDialogSettings.h"

#include <QSettings>

namespace {

// Where Qt's file dialog keeps itself: its organisation and group.
constexpr auto kOrganisation = "QtProject";
constexpr auto kGroup = "FileDialog";

// Only the user's own values: the system-wide ones that a plain QSettings
// falls back to are neither read nor written.
class DialogGroup {
 public:
  DialogGroup() : settings_(QSettings::UserScope, QString::fromLatin1(kOrganisation)) {
    settings_.setFallbacksEnabled(false);
    settings_.beginGroup(QString::fromLatin1(kGroup));
  }
  QSettings& operator*() { return settings_; }
  QSettings* operator->() { return &settings_; }

 private:
  QSettings settings_;
};

}  // namespace

QtDialogSettingsKept::QtDialogSettingsKept() {
  DialogGroup group;
  for (const QString& key : group->allKeys()) kept_.insert(key, group->value(key));
}

QtDialogSettingsKept::~QtDialogSettingsKept() {
  DialogGroup group;
  group->remove(QString());  // every key of the group
  for (auto it = kept_.cbegin(); it != kept_.cend(); ++it) group->setValue(it.key(), it.value());
  group->sync();
}
