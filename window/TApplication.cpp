#include "TApplication.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

#include "ErrorReport.h"
#include "MessageText.h"
#include "Nowhere.h"
#include "TForm.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The program keeps no settings, but Qt's file dialog saves its own (the
  // last folder, the view) in the user's QtProject settings whenever it
  // closes. Their place is made one that can never be created, so nothing
  // is read from it or written to it. On Windows the native format is the
  // registry, which no path moves: there the dialog's group is put back as
  // it was found once the dialog has gone (TOpenDialog).
  const auto nowhere = QString::fromUtf8(viewer::kNowhere.data(), static_cast<qsizetype>(viewer::kNowhere.size()));
  for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, nowhere);
  }
}

QString TApplication::Title() const {
  const QString file = QFileInfo(applicationFilePath()).fileName();
  return QString::fromStdString(viewer::ProgramTitle(file.toStdString()));
}

// Right after the file dialog closes, the window manager may not have
// activated the main window again yet; a box without a parent would then
// stand in the middle of the screen.
QWidget* TApplication::MainWindow() const {
  for (QWidget* window : topLevelWidgets()) {
    if (qobject_cast<TForm*>(window) && window->isVisible()) return window;
  }
  return activeWindow();
}

void TApplication::ShowException(const char* message) {
  QMessageBox box(QMessageBox::Critical, Title(),
                  QString::fromStdString(viewer::ErrorReportText(message)), QMessageBox::Ok,
                  MainWindow());
  ShowWholeText(box);
  box.exec();
}

void ReportFailure(const char* message) noexcept {
  try {
    if (auto* application = qobject_cast<TApplication*>(QCoreApplication::instance())) {
      application->ShowException(message);
    }
  } catch (...) {
    // Nothing is left to report with; the program carries on.
  }
}
