#include "TApplication.h"

#include <QFileInfo>
#include <QMessageBox>

#include "ErrorReport.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

QString TApplication::Title() const {
  const QString file = QFileInfo(applicationFilePath()).fileName();
  return QString::fromStdString(viewer::ProgramTitle(file.toStdString()));
}

void TApplication::ShowException(const char* message) {
  QMessageBox box(QMessageBox::Critical, Title(),
                  QString::fromStdString(viewer::ErrorReportText(message)), QMessageBox::Ok,
                  activeWindow());
  box.exec();
}

void ReportFailure(const char* message) noexcept {
  try {
    if (auto* application = dynamic_cast<TApplication*>(QCoreApplication::instance())) {
      application->ShowException(message);
    }
  } catch (...) {
    // Nothing is left to report with; the program carries on.
  }
}
