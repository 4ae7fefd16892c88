#include "WineSession.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/utsname.h>

#include <csignal>

#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace testing_support {

namespace {

// What a session started in the new prefix leaves: no .NET or HTML engine,
// which wine would try to download, and no debugging messages.
constexpr auto kDllOverrides = "mscoree,mshtml=";
// Wine's own desktop window, as big as the screen allows, with the program's
// windows framed in it as on Windows.
constexpr auto kDesktop = "/desktop=gbaview,1600x1000";

QString WineLoader() {
  const QString onPath = QStandardPaths::findExecutable(QStringLiteral("wine64"));
  // Debian 12 keeps the loader and its server in wine's library folder.
  return onPath.isEmpty() ? QStringLiteral("/usr/lib/wine/wine64") : onPath;
}

QString WineServer(const QString& loader) {
  const QString beside = QFileInfo(loader).dir().filePath(QStringLiteral("wineserver64"));
  if (QFileInfo(beside).isExecutable()) return beside;
  return QStandardPaths::findExecutable(QStringLiteral("wineserver"));
}

// The registry file's keys and values: "[key]" for each key and
// "[key] name" for each value, a value's lines joined; the times at which
// wine saw a key change are left out, since only what changes counts.
void ReadRegistry(const std::filesystem::path& file, PrefixState& state) {
  std::ifstream in(file);
  const std::string prefix = "reg " + file.filename().string() + " ";
  std::string key;
  std::string line;
  std::string entry;
  const auto finish = [&] {
    if (entry.empty()) return;
    const auto equals = entry.find('=', entry[0] == '"' ? entry.find('"', 1) : 0);
    state[prefix + key + " " + entry.substr(0, equals)] = entry.substr(equals + 1);
    entry.clear();
  };
  while (std::getline(in, line)) {
    if (!entry.empty()) {
      entry += line;
    } else if (line.starts_with('[')) {
      key = line.substr(0, line.rfind(']') + 1);
      state[prefix + key] = "key";
      continue;
    } else if (!key.empty() && !line.empty() && line[0] != '#') {
      entry = line;
    } else {
      continue;
    }
    if (entry.ends_with('\\')) {
      entry.pop_back();
    } else {
      finish();
    }
  }
  finish();
}

void ReadFiles(const std::string& name, const std::filesystem::path& root, PrefixState& state) {
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const auto relative = std::filesystem::relative(it->path(), root).string();
    std::string what = "folder";
    if (it->is_symlink()) {
      what = "link to " + std::filesystem::read_symlink(it->path(), error).string();
    } else if (it->is_regular_file()) {
      what = std::to_string(it->file_size(error)) + " bytes";
    }
    state["file " + name + "/" + relative] = what;
  }
}

std::set<std::string> ChangedNames(const PrefixState& before, const PrefixState& after) {
  std::set<std::string> names;
  for (const auto& [name, value] : before) {
    const auto found = after.find(name);
    if (found == after.end() || found->second != value) names.insert(name);
  }
  for (const auto& [name, value] : after) {
    if (!before.contains(name)) names.insert(name);
  }
  return names;
}

}  // namespace

WinePrefix::WinePrefix(std::filesystem::path prefix, std::filesystem::path home)
    : prefix_(std::move(prefix)), home_(std::move(home)), wine_(WineLoader()), server_(WineServer(wine_)) {
  std::filesystem::create_directories(home_);
}

QProcessEnvironment WinePrefix::Environment() const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Nothing of the build or of the tests' own Qt reaches the program.
  for (const QString& name : environment.keys()) {
    if (name.startsWith(QStringLiteral("QT_")) || name.startsWith(QStringLiteral("WINE")) ||
        name.startsWith(QStringLiteral("XDG_"))) {
      environment.remove(name);
    }
  }
  environment.insert(QStringLiteral("WINEPREFIX"), QString::fromStdString(prefix_.string()));
  environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
  environment.insert(QStringLiteral("WINEDLLOVERRIDES"), QString::fromLatin1(kDllOverrides));
  environment.insert(QStringLiteral("HOME"), QString::fromStdString(home_.string()));
  return environment;
}

void WinePrefix::Start(QProcess& process, const QStringList& command, const std::filesystem::path& folder) const {
  // Without wine's preloader, which Debian does not ship, a library can land
  // where wine needs its shared user data; without address randomisation it
  // never does.
  utsname machine{};
  ::uname(&machine);
  process.setProcessEnvironment(Environment());
  process.setWorkingDirectory(QString::fromStdString(folder.string()));
  // wine's background processes inherit the session's output and can
  // outlive it: a file, not the test runner's pipe, takes it.
  process.setStandardOutputFile(QString::fromStdString((home_.parent_path() / "wine.log").string()),
                                QIODevice::Append);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral("setarch"), QStringList{QString::fromLatin1(machine.machine), QStringLiteral("-R"), wine_,
                                                       QStringLiteral("explorer"), QString::fromLatin1(kDesktop)} +
                                               command);
}

bool WinePrefix::Boot() {
  QProcess boot;
  boot.setProcessEnvironment(Environment());
  boot.setStandardOutputFile(QProcess::nullDevice());
  boot.setStandardErrorFile(QProcess::nullDevice());
  boot.start(wine_, {QStringLiteral("wineboot"), QStringLiteral("--init")});
  if (!boot.waitForFinished(120000)) {
    boot.kill();
    boot.waitForFinished();
    return false;
  }
  return boot.exitCode() == 0 && AwaitEnd();
}

bool WinePrefix::RunToEnd(const QStringList& command) {
  QProcess process;
  Start(process, command, home_);
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return false;
  }
  return process.exitCode() == 0 && AwaitEnd();
}

bool WinePrefix::AwaitEnd(int milliseconds) const {
  if (server_.isEmpty()) return false;
  QProcess server;
  server.setProcessEnvironment(Environment());
  server.start(server_, {QStringLiteral("-w")});
  if (!server.waitForFinished(milliseconds)) {
    server.kill();
    server.waitForFinished();
    return false;
  }
  return server.exitCode() == 0;
}

WinePrefix::~WinePrefix() {
  // Whatever of the session is left when a test stops half-way goes with
  // the prefix.
  if (server_.isEmpty() || !std::filesystem::exists(prefix_)) return;
  QProcess server;
  server.setProcessEnvironment(Environment());
  server.start(server_, {QStringLiteral("-k")});
  server.waitForFinished(30000);
  // A background process whose server ended under it waits for ever.
  const std::string own = "WINEPREFIX=" + prefix_.string();
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream environ(entry.path() / "environ");
    for (std::string variable; std::getline(environ, variable, '\0');) {
      if (variable == own) ::kill(std::stoi(name), SIGKILL);
    }
  }
}

PrefixState WinePrefix::State() const {
  PrefixState state;
  for (const char* file : {"user.reg", "system.reg", "userdef.reg"}) ReadRegistry(prefix_ / file, state);
  ReadFiles("drive_c", prefix_ / "drive_c", state);
  ReadFiles("home", home_, state);
  return state;
}

std::string Differences(const PrefixState& before, const PrefixState& after) {
  std::string lines;
  for (const std::string& name : ChangedNames(before, after)) lines += name + "\n";
  return lines;
}

std::string DifferencesBeyond(const PrefixState& before, const PrefixState& after, const std::string& excused) {
  std::set<std::string> allowed;
  std::istringstream in(excused);
  for (std::string line; std::getline(in, line);) allowed.insert(line);
  std::string lines;
  for (const std::string& name : ChangedNames(before, after)) {
    if (!allowed.contains(name)) {
      const auto was = before.find(name);
      const auto is = after.find(name);
      lines += name + ": " + (was == before.end() ? "(none)" : was->second) + " -> " +
               (is == after.end() ? "(none)" : is->second) + "\n";
    }
  }
  return lines;
}

}  // namespace testing_support
