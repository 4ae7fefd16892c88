// The platform's own file-open dialog, as TOpenDialog runs it: Qt's on
// Linux, Windows' own on Windows.
#pragma once

#include <QList>
#include <QString>

#include <optional>

class QWidget;

// One entry of the dialog's filter: what it shows, and its patterns
// ("*.bin", several separated by ';').
struct FileFilter {
  QString description;
  QString patterns;
};

// Runs the dialog modally over owner, with the filters, its first one
// chosen. A path accepted before is offered again: the dialog starts in its
// folder with its name in the name field. Gives the path accepted, which
// need not exist, or nothing when the dialog is cancelled.
std::optional<QString> RunSystemOpenDialog(QWidget* owner, const QList<FileFilter>& filters,
                                           const QString& offered);
