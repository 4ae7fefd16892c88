// The surroundings of a test run of its own. Whoever runs the tests may
// have a desktop session in the environment: a display, a session bus, a
// Wayland socket, a runtime folder, a home and a locale of theirs. Nothing
// the run starts may reach those, nor be steered by them; so the run's main
// makes one of these first thing, and names its own servers in it after.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

#include "TempDir.h"

extern char** environ;

namespace testing_support {

class OwnEnvironment {
 public:
  // Leaves of the environment what says how to run the tests and nothing
  // of a session: a home and a runtime folder of the run's own, the locale
  // C.UTF-8 (there on every Debian, without locales installed), and a
  // session bus that cannot be reached, so that nothing starts one.
  OwnEnvironment() {
    std::vector<std::pair<std::string, std::string>> kept;
    for (char** entry = environ; *entry; ++entry) {
      const std::string_view variable(*entry);
      const auto equals = variable.find('=');
      if (equals == std::string_view::npos) continue;
      const std::string_view name = variable.substr(0, equals);
      if (Kept(name)) kept.emplace_back(name, variable.substr(equals + 1));
    }
    ::clearenv();
    for (const auto& [name, value] : kept) ::setenv(name.c_str(), value.c_str(), 1);
    ::setenv("HOME", home_.path().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  }
  OwnEnvironment(const OwnEnvironment&) = delete;
  OwnEnvironment& operator=(const OwnEnvironment&) = delete;

  const std::filesystem::path& Home() const { return home_.path(); }
  const std::filesystem::path& Runtime() const { return runtime_.path(); }

 private:
  // Where programs are found and temporary files go, the sanitizers',
  // GoogleTest's and Google Benchmark's options, and the project's own
  // settings of a run.
  static bool Kept(std::string_view name) {
    for (const std::string_view exact : {"PATH", "TMPDIR", "LD_LIBRARY_PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS",
                                         "LSAN_OPTIONS"}) {
      if (name == exact) return true;
    }
    for (const std::string_view prefix : {"GTEST_", "BENCHMARK_", "GBAVIEW_", "WALK_", "WINDOW_TESTS_"}) {
      if (name.starts_with(prefix)) return true;
    }
    return false;
  }

  TempDir home_;
  TempDir runtime_;
};

}  // namespace testing_support
