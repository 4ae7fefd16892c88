// A fresh folder for a test's files, removed with everything in it.
// File names go in and paths come out in UTF-8 on every system, as the
// core takes them. The bytes the tests write are made in TestBytes.h.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "TestBytes.h"

namespace testing_support {

inline std::filesystem::path PathFromUtf8(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

class TempDir {
 public:
  TempDir() {
    // A random name that nobody has taken, made only for the owner.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const auto candidate = std::filesystem::temp_directory_path() /
                             ("gbaview-" + std::to_string(random()) + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) path_ = candidate;
    }
    if (path_.empty()) throw std::runtime_error("cannot make a temporary folder");
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
#ifdef _WIN32
    for (HANDLE pipe : pipes_) ::CloseHandle(pipe);
#endif
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }

  // A named pipe that nobody writes to: a reader that does not take care
  // waits on it for ever. On Windows pipes have a namespace of their own
  // (\\.\pipe\), so the name is made unique there, and the pipe is held
  // open until the folder goes.
  std::string Fifo(const std::string& name) const {
#ifdef _WIN32
    const auto pipe = L"\\\\.\\pipe\\" + path_.filename().wstring() + L"-" +
                      PathFromUtf8(name).wstring();
    // The server only writes, so the reader that opens it finds nothing to read.
    HANDLE server = ::CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0,
                                       0, 0, nullptr);
    if (server == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot make pipe " + name);
    pipes_.push_back(server);
    return Utf8(pipe);
#else
    const auto fifo = (path_ / name).string();
    if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("cannot make " + fifo);
    return fifo;
#endif
  }

  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const auto file = path_ / PathFromUtf8(name);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + Utf8(file));
    return Utf8(file);
  }

 private:
  std::filesystem::path path_;
#ifdef _WIN32
  mutable std::vector<HANDLE> pipes_;
#endif
};

}  // namespace testing_support
