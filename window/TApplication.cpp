#include "TApplication.h"

#include <QFileInfo>
#include <QSettings>

#include "ErrorReport.h"
#include "FailureBox.h"
#include "Nowhere.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The program keeps no settings, but Qt's file dialog saves its own (the
  // last folder, the view) in the user's QtProject settings whenever one
  // goes (QFileDialogPrivate::saveSettings, from ~QFileDialog; 6.4.2 and
  // 6.8.2). Their place is made one that can never be created, so nothing
  // is read from it or written to it. On Windows the native format is the
  // registry, which no path moves, but there the dialog is the system's own,
  // run without Qt's (SystemOpenDialogWindows.cpp).
  const auto nowhere = QString::fromUtf8(kNowhere.data(), static_cast<qsizetype>(kNowhere.size()));
  for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, nowhere);
  }
}

QString TApplication::Title() const {
  const QString file = QFileInfo(applicationFilePath()).fileName();
  return QString::fromStdString(viewer::ProgramTitle(file.toStdString()));
}

void TApplication::ShowException(QWidget* window, const char* message) {
  ShowFailureBox(window, Title(), QString::fromStdString(viewer::ErrorReportText(message)));
  TakeTheKeyboardBack(window);
}

void TakeTheKeyboardBack(QWidget* window) {
  if (window && window->isVisible()) window->window()->activateWindow();
}

void ReportFailure(QWidget* window, const char* message) noexcept {
  try {
    if (auto* application = qobject_cast<TApplication*>(QCoreApplication::instance())) {
      application->ShowException(window, message);
    }
  } catch (...) {
    // Nothing is left to report with; the program carries on.
  }
}
