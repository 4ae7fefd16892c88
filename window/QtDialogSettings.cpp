#include "QtDialogSettings.h"

#include <QSettings>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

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

#ifdef Q_OS_WIN
// On Windows Qt's user settings open, and so make, the organisation's key
// and its defaults' under the user's software as soon as they are read:
// innermost first, the order in which emptied ones can go again.
const wchar_t* const kKeysMade[] = {L"Software\\QtProject\\OrganizationDefaults", L"Software\\QtProject"};

QStringList MissingKeys() {
  QStringList missing;
  for (const wchar_t* path : kKeysMade) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegCloseKey(key);
    } else {
      missing << QString::fromWCharArray(path);
    }
  }
  return missing;
}

// Takes away those of the keys that were missing that hold nothing now:
// a value or a key that another program wrote meanwhile keeps its key.
void RemoveIfEmpty(const QStringList& keys) {
  for (const QString& path : keys) {
    const std::wstring name = path.toStdWString();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    DWORD subkeys = 0;
    DWORD values = 0;
    const bool read = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                       nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (read && subkeys == 0 && values == 0) RegDeleteKeyW(HKEY_CURRENT_USER, name.c_str());
  }
}
#else
QStringList MissingKeys() { return {}; }
void RemoveIfEmpty(const QStringList&) {}
#endif

}  // namespace

QtDialogSettingsKept::QtDialogSettingsKept() : keysMissing_(MissingKeys()) {
  DialogGroup group;
  for (const QString& key : group->allKeys()) kept_.insert(key, group->value(key));
}

QtDialogSettingsKept::~QtDialogSettingsKept() {
  {
    DialogGroup group;
    group->remove(QString());  // every key of the group
    for (auto it = kept_.cbegin(); it != kept_.cend(); ++it) group->setValue(it.key(), it.value());
    group->sync();
  }  // its keys closed, so that the empty ones can go
  RemoveIfEmpty(keysMissing_);
}
