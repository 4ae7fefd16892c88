// A command line tool that a test runs to its end for what it prints:
// xdotool, swaymsg, grim, unzip and the like.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace testing_support {

// Runs program with arguments, what it says on stderr passed on to the
// tests' own, and gives what it printed on stdout; nothing when it could
// not start, crashed, exited with a code other than 0, or did not end
// within the time (it is killed then).
inline std::optional<QByteArray> RunTool(const QString& program, const QStringList& arguments,
                                         int milliseconds = 20000) {
  QProcess tool;
  tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  tool.start(program, arguments);
  if (!tool.waitForFinished(milliseconds)) {
    tool.kill();
    tool.waitForFinished();
    return std::nullopt;
  }
  if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) return std::nullopt;
  return tool.readAllStandardOutput();
}

}  // namespace testing_support
