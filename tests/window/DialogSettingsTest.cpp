// Qt's file dialog saves where it was, its view and its history in Qt's own
// user settings, which every Qt program shares. The viewer keeps no state:
// after the real dialog, those settings are as the viewer found them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <map>
#include <string>

#include "Nowhere.h"
#include "TOpenDialog.h"
#include "TempDir.h"

namespace {

struct DialogEnd {
  const char* name;
  bool accept;          // a file is accepted, or the dialog cancelled
  bool settingsBefore;  // whether another program had saved its dialog's place
};

void PrintTo(const DialogEnd& end, std::ostream* out) { *out << end.name; }

// Every value of Qt's user settings, as any Qt program reads them.
std::map<QString, QVariant> QtSettings() {
  QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
  settings.setFallbacksEnabled(false);
  std::map<QString, QVariant> values;
  for (const QString& key : settings.allKeys()) values[key] = settings.value(key);
  return values;
}

std::string KeysOf(const std::map<QString, QVariant>& values) {
  std::string keys;
  for (const auto& [key, value] : values) keys += key.toStdString() + " ";
  return keys;
}

void PointQtSettingsAt(const QString& folder) {
  for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, folder);
  }
}

class DialogSettingsTest : public ::testing::TestWithParam<DialogEnd> {
 protected:
  // Qt's settings in a folder of the test's own, where what the dialog
  // writes can be seen; nowhere again afterwards, as the program has them.
  void SetUp() override { PointQtSettingsAt(QString::fromStdString(dir.path().string())); }
  void TearDown() override {
    PointQtSettingsAt(QString::fromUtf8(kNowhere.data(), static_cast<qsizetype>(kNowhere.size())));
  }

  // Answers the real dialog once it is up, as a person would, and again
  // while it stays.
  void AnswerWhenUp(bool accept) {
    QObject::connect(&answer_, &QTimer::timeout, [this, accept] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      // Only once the dialog's own loop runs: answered while it is still
      // being shown (a slow machine takes events then), the dialog would go
      // and its loop would start after, with nothing left to end it.
      if (!dialog || QThread::currentThread()->loopLevel() == 0) return;
      if (accept) {
        // The file's whole path typed into the name field, as a person does;
        // selectFile() leaves the field alone while it has the focus.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) return;
        name->setText(QString::fromStdString((dir.path() / "picked.bin").string()));
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog keeps its own protected
      } else {
        dialog->reject();
      }
    });
    answer_.start(10);
  }

  testing_support::TempDir dir;
  QTimer answer_;
};

TEST_P(DialogSettingsTest, LeavesQtsSettingsAsTheyWere) {
  if (QGuiApplication::platformName() == QLatin1String("windows")) {
    GTEST_SKIP() << "Windows' own dialog is no Qt widget to answer here; windows_tests answers it "
                    "and checks Qt's settings";
  }
  if (GetParam().settingsBefore) {
    QSettings other(QSettings::UserScope, QStringLiteral("QtProject"));
    other.setValue(QStringLiteral("FileDialog/lastVisited"), QStringLiteral("file:///elsewhere"));
    other.setValue(QStringLiteral("FileDialog/viewMode"), QStringLiteral("Detail"));
    other.setValue(QStringLiteral("Other/kept"), 7);
  }
  const std::map<QString, QVariant> before = QtSettings();

  QWidget owner;
  TOpenDialog dialog(&owner);
  dialog.SetFilter(QStringLiteral("GBA Binary (*.bin)|*.bin"));
  AnswerWhenUp(GetParam().accept);
  EXPECT_EQ(dialog.Execute(), GetParam().accept);

  const std::map<QString, QVariant> after = QtSettings();
  EXPECT_TRUE(after == before) << "before: " << KeysOf(before) << "\nafter: " << KeysOf(after);
}

INSTANTIATE_TEST_SUITE_P(Ends, DialogSettingsTest,
                         ::testing::Values(DialogEnd{"CancelledOverAnotherProgramsPlace", false, true},
                                           DialogEnd{"AcceptedOverAnotherProgramsPlace", true, true},
                                           DialogEnd{"AcceptedWithNothingSavedBefore", true, false}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
