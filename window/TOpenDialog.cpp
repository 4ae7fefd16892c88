#include "TOpenDialog.h"

#include <QFileDialog>
#include <QStringList>
#include <QWidget>

#include "QtDialogSettings.h"

namespace {

// "GBA Binary (*.bin)|*.bin|All (*.*)|*.*" becomes Qt's name filters; a
// description that does not already end with its patterns gets them added.
QStringList NameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
    const QString suffix = QLatin1Char('(') + patterns + QLatin1Char(')');
    filters << (parts[i].endsWith(suffix) ? parts[i] : parts[i] + QLatin1Char(' ') + suffix);
  }
  return filters;
}

}  // namespace

TOpenDialog::TOpenDialog(QWidget* parent) : QObject(parent), owner_(parent) {}

bool TOpenDialog::Execute() {
  const std::optional<QString> accepted = runner_ ? runner_(*this) : RunModal();
  if (!accepted) return false;
  fileName_ = *accepted;
  return true;
}

std::optional<QString> TOpenDialog::RunModal() const {
  const QtDialogSettingsKept unchanged;  // declared first, so it goes after the dialog
  QFileDialog dialog(owner_);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);  // a typed name is taken as it is
  const QStringList filters = NameFilters(filter_);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (!fileName_.isEmpty()) dialog.selectFile(fileName_);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}
