// The one file a load reads, through the operating system's own calls: open
// for reading only, its length, reads at a position, and the close. Each
// system has its own ReadOnlyFile*.cpp. Paths are UTF-8 on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace viewer {

// Throws the LoadError "Cannot open "<path>": <reason>".
[[noreturn]] void FailToOpen(const std::string& path, const std::string& reason);

class ReadOnlyFile {
 public:
  // Opens path for reading only, or fails naming the file and the reason.
  explicit ReadOnlyFile(const std::string& path);
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  // The length in bytes of a regular file; anything else fails.
  std::uint64_t RegularFileLength() const;

  // Reads up to size bytes at position into target and returns how many it
  // got: fewer than asked is no failure, 0 means the end of the file or a
  // read that failed.
  std::size_t ReadAt(std::uint64_t position, std::uint8_t* target, std::size_t size) const;

 private:
#ifdef _WIN32
  using Handle = void*;  // the system's HANDLE
#else
  using Handle = int;  // a file descriptor
#endif
  std::string path_;
  Handle handle_;
};

}  // namespace viewer
