// Qt's file dialog saves its last folder, its view and its history in Qt's
// own user settings, shared by every Qt program, when it goes away. On
// Linux those settings are pointed nowhere (TApplication), but on Windows
// they are the registry, which no settings path reaches. The viewer keeps
// no state of its own, so what the dialog saved is put back as it was.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// Holds the dialog's group of Qt's user settings as it is at construction,
// and puts it back so at destruction: declared before the dialog, it goes
// after the dialog has saved. Another program's values stay as they were.
class QtDialogSettingsKept {
 public:
  QtDialogSettingsKept();
  QtDialogSettingsKept(const QtDialogSettingsKept&) = delete;
  QtDialogSettingsKept& operator=(const QtDialogSettingsKept&) = delete;
  ~QtDialogSettingsKept();

 private:
  QMap<QString, QVariant> kept_;
  // The registry keys that Qt's settings make when they are first opened,
  // of those that were not there before (none but on Windows).
  QStringList keysMissing_;
};
