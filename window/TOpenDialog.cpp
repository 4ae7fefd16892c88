/*
 * Runs the system's file dialog, or a runner set in its place, and keeps the accepted path to
 * offer next time.
 */
#include "TOpenDialog.h"

#include <QStringList>
#include <QWidget>

#include "SystemOpenDialog.h"

namespace {

// "GBA Binary (*.bin)|*.bin|All (*.*)|*.*" becomes its pairs of
// description and patterns.
QList<FileFilter> FileFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QList<FileFilter> filters;
  // A last part without a partner is dropped: "A|*.a|B" gives three parts and one pair.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) filters.append({parts[i], parts[i + 1]});
  return filters;
}

}  // namespace

TOpenDialog::TOpenDialog(QWidget* parent) : QObject(parent), owner_(parent) {}

bool TOpenDialog::Execute() {
  // An empty runner_ tests false, which selects the system's dialog.
  const std::optional<QString> accepted =
      runner_ ? runner_(*this) : RunSystemOpenDialog(owner_, FileFilters(filter_), fileName_);
  if (!accepted) return false;
  fileName_ = *accepted;
  return true;
}
