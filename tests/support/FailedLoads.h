// Loads made to fail, and what their failure says.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#ifdef _WIN32
#include <windows.h>
#endif

#include "Loading.h"

namespace testing_support {

// The system's own words for a file that is not there, as a failure report
// passes them on.
#ifdef _WIN32
inline const std::string kNoSuchFile = std::system_category().message(ERROR_FILE_NOT_FOUND);
#else
inline const std::string kNoSuchFile = "No such file or directory";
#endif

// An allocator that never has the memory a load asks for.
inline std::uint8_t* NoMemory(std::uint32_t) noexcept { return nullptr; }

// The text of the LoadError that load throws, or "no failure".
template <typename Load>
std::string FailureOf(Load&& load) {
  try {
    load();
  } catch (const viewer::LoadError& e) {
    return e.what();
  }
  return "no failure";
}

// The same for a plain load of path.
inline std::string LoadFailure(const std::string& path) {
  return FailureOf([&path] { viewer::LoadFile(path, [](std::uint32_t) {}); });
}

}  // namespace testing_support
