// A wine prefix of its own for the zip's program, made from nothing, and
// what of it a session can change: the registry and the files.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <map>
#include <string>

namespace testing_support {

// Every registry key and value, and every file with its size, of a prefix
// and of its user's home folder, each under a name of its own: what two
// snapshots differ in is what was written between them.
using PrefixState = std::map<std::string, std::string>;

class WinePrefix {
 public:
  // prefix is made on Boot; home stands for the user's home folder, which
  // wine links the user's folders to.
  WinePrefix(std::filesystem::path prefix, std::filesystem::path home);
  WinePrefix(const WinePrefix&) = delete;
  WinePrefix& operator=(const WinePrefix&) = delete;
  ~WinePrefix();

  // Makes the prefix and waits until wine is done with it.
  bool Boot();
  // Runs a Windows program in a desktop window of its own, with folder as
  // its working folder, as a user starts it; the session ends with it.
  void Start(QProcess& process, const QStringList& command, const std::filesystem::path& folder) const;
  // Runs command in a session of its own to its end and waits for wine to
  // end the session.
  bool RunToEnd(const QStringList& command);
  // Waits until the wine server of the prefix has ended, and with it every
  // process of the session; false when it is still up after the time.
  bool AwaitEnd(int milliseconds = 60000) const;

  PrefixState State() const;

 private:
  QProcessEnvironment Environment() const;

  std::filesystem::path prefix_;
  std::filesystem::path home_;
  QString wine_;
  QString server_;
};

// The names of the entries that differ between two states, one a line.
std::string Differences(const PrefixState& before, const PrefixState& after);
// Those of after's differences from before that are not in excused.
std::string DifferencesBeyond(const PrefixState& before, const PrefixState& after, const std::string& excused);

}  // namespace testing_support
