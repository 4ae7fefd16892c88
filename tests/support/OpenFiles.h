// How many files the process holds open, to show that a load leaves none
// behind: its descriptors on Linux, its handles to files on Windows.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iterator>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace testing_support {

#ifdef _WIN32

// Wine gives 0 for GetProcessHandleCount, and its table of every process's
// handles (NtQuerySystemInformation) brings its server down when processes
// come and go meanwhile. So the values a handle can have are tried one by
// one: the system hands out freed values again first, so the handles of a
// small process lie close together, and the search ends after a long run of
// values that hold none. Only files, devices and pipes count: the system
// opens objects of other kinds for itself on first use of some calls.
inline std::size_t OpenFiles() {
  constexpr ULONG_PTR kStep = 4;  // handle values are multiples of 4
  constexpr ULONG_PTR kGiveUpAfter = 256 * kStep;
  std::size_t count = 0;
  for (ULONG_PTR value = kStep, empty = 0; empty < kGiveUpAfter; value += kStep) {
    const auto handle = reinterpret_cast<HANDLE>(value);
    DWORD flags = 0;
    if (!::GetHandleInformation(handle, &flags)) {
      empty += kStep;
      continue;
    }
    empty = 0;
    if (::GetFileType(handle) != FILE_TYPE_UNKNOWN) ++count;
  }
  return count;
}

#else

inline std::size_t OpenFiles() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                std::filesystem::directory_iterator()));
}

#endif

}  // namespace testing_support
