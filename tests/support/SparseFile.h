// A long file that is one hole but for the bytes written into it. It lives
// in memory (a memfd, opened by its path like any other file), where a hole
// takes no room and reading it fills no page cache, so a file of several GiB
// costs the test only the block it loads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

class SparseFile {
 public:
  // Nothing where the system makes no such file.
  static std::optional<SparseFile> Make(std::uint64_t length) {
    const int fd = ::memfd_create("sparse.bin", MFD_CLOEXEC);
    if (fd < 0) return std::nullopt;
    SparseFile file(fd);
    if (::ftruncate(fd, static_cast<off_t>(length)) != 0 || !file.IsSparse()) return std::nullopt;
    return file;
  }

  SparseFile(SparseFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  SparseFile& operator=(SparseFile&&) = delete;
  ~SparseFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  // The bytes at position; false if they could not be written or the file
  // holds more than a few pages since.
  bool WriteAt(std::uint64_t position, const std::vector<std::uint8_t>& bytes) const {
    return ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(position)) ==
               static_cast<ssize_t>(bytes.size()) &&
           IsSparse();
  }

  // The path by which this process opens the file.
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  explicit SparseFile(int fd) : fd_(fd) {}

  bool IsSparse() const {
    struct stat info {};
    return ::fstat(fd_, &info) == 0 && info.st_blocks * 512 < (16 << 20);
  }

  int fd_;
};

}  // namespace testing_support
