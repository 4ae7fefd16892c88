#include "TOpenDialog.h"

#include <QApplication>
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

// Whether widget is part of dialog: within it, or standing in for a part
// of it, as the completion list of its name field does, which Qt makes a
// window of its own, with the field as its focus proxy.
bool PartOf(const QWidget* widget, const QWidget* dialog) {
  for (; widget; widget = widget->parentWidget()) {
    if (widget == dialog) return true;
    if (widget->focusProxy() && PartOf(widget->focusProxy(), dialog)) return true;
  }
  return false;
}

// A popup takes the display server's pointer and keyboard for itself while
// it is up. Enter in the name field with its completion list up reaches the
// field through the list and accepts the dialog; Qt 6.4 then leaves the
// list up until the dialog object goes, milliseconds after the dialog has
// left the screen, and Qt 6.8 takes it down as the field is hidden, but
// only after the dialog's own window: a click or key in that time went to
// the list's window, and Qt dropped it. So the dialog takes down any popup
// of its own before it goes, however it is closed.
class FileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void done(int result) override {
    while (QWidget* popup = QApplication::activePopupWidget()) {
      if (!PartOf(popup, this)) break;
      popup->hide();
      if (QApplication::activePopupWidget() == popup) break;
    }
    QFileDialog::done(result);
  }
};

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
  FileDialog dialog(owner_);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);  // a typed name is taken as it is
  const QStringList filters = NameFilters(filter_);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (!fileName_.isEmpty()) dialog.selectFile(fileName_);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}
