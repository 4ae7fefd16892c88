// The one file a load reads, through the operating system's own calls: open
// for reading only, its length, reads at a position (from several threads
// at once), and the close. Each system has its own ReadOnlyFile*.cpp.
// Paths are UTF-8 on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Loading.h"

namespace viewer {

class ReadOnlyFile final : public FileReader {
 public:
  // Opens path for reading only, or fails naming the file and the reason.
  explicit ReadOnlyFile(const std::string& path);
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile() override;

  // The length in bytes of a regular file; anything else fails.
  std::uint64_t RegularFileLength() const;

  // Safe from several threads at once: each call names its own position.
  std::size_t ReadAt(std::uint64_t position, std::uint8_t* target,
                     std::size_t size) const override;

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
