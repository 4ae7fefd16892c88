// The program's tests on Windows itself: its window on the system's own
// platform, driven through the system's input queue. Started as
// `win32_tests --hold FILE`, it is instead another program that holds
// FILE open for itself until its input ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include <windows.h>

#include "TApplication.h"

namespace {

int Hold(const wchar_t* path) {
  HANDLE file = ::CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  std::puts("held");
  std::fflush(stdout);
  char rest[64];
  while (std::fread(rest, 1, sizeof rest, stdin) > 0) {
  }
  ::CloseHandle(file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide && count == 3 && std::wcscmp(wide[1], L"--hold") == 0) return Hold(wide[2]);
  ::LocalFree(wide);

  ::testing::InitGoogleTest(&argc, argv);
  TApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
