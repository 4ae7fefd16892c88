// The window's tests run headless on Qt's offscreen platform unless told
// otherwise, with the program's own application object. Wine hides every
// QT_ variable from a Windows program, so there WINDOW_TESTS_PLATFORM names
// the platform, and WINDOW_TESTS_SCALE a display scale where one is asked. On Linux nothing of the environment the tests were started
// in reaches the window (scripts/wine-run sees to it under wine).
#include <gtest/gtest.h>

#include "TApplication.h"

#ifndef _WIN32
#include "OwnEnvironment.h"
#endif

namespace {

// The offscreen platform warns of every window it cannot size by hints,
// and of every tooltip it cannot raise; that says nothing about the program.
QtMessageHandler standardHandler = nullptr;

void DropPlatformNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("does not support propagateSizeHints")) ||
      message.contains(QLatin1String("does not support raise()"))) {
    return;
  }
  standardHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
#ifndef _WIN32
  const testing_support::OwnEnvironment surroundings;
#endif
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    const QByteArray asked = qgetenv("WINDOW_TESTS_PLATFORM");
    qputenv("QT_QPA_PLATFORM", asked.isEmpty() ? QByteArray("offscreen") : asked);
  }
  // A display scale for the window, asked for by name as the platform is.
  if (const QByteArray scale = qgetenv("WINDOW_TESTS_SCALE"); !scale.isEmpty()) qputenv("QT_SCALE_FACTOR", scale);
  standardHandler = qInstallMessageHandler(DropPlatformNoise);
  TApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
