// The file-open dialog as the viewer uses it: a filter of "description|
// pattern" pairs, a modal run that tells whether a file was accepted, and
// the accepted file's path, offered again at the next run.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

class TOpenDialog : public QObject {
 public:
  explicit TOpenDialog(QWidget* parent);

  void SetFilter(const QString& filter) { filter_ = filter; }
  const QString& Filter() const { return filter_; }
  const QString& FileName() const { return fileName_; }
  // The path the next run offers, as if it had been accepted.
  void SetFileName(const QString& path) { fileName_ = path; }

  // Runs the dialog modally; true when a file was accepted. The named file
  // need not exist. A cancelled dialog changes nothing.
  bool Execute();

  // Lets a test answer in place of a person: the runner gets this dialog
  // and returns the accepted path, or nothing for cancel.
  using Runner = std::function<std::optional<QString>(const TOpenDialog&)>;
  void SetRunnerForTesting(Runner runner) { runner_ = std::move(runner); }

 private:
  QWidget* owner_;
  QString filter_;
  QString fileName_;
  Runner runner_;
};
