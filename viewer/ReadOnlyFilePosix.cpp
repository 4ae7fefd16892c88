#include "ReadOnlyFile.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace viewer {

ReadOnlyFile::ReadOnlyFile(const std::string& path) : path_(path) {
  // O_NONBLOCK keeps a FIFO without a writer from hanging the open.
  handle_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (handle_ < 0) FailToOpen(path_, std::strerror(errno));
}

ReadOnlyFile::~ReadOnlyFile() { ::close(handle_); }

std::uint64_t ReadOnlyFile::RegularFileLength() const {
  struct stat info {};
  if (::fstat(handle_, &info) != 0) FailToOpen(path_, std::strerror(errno));
  if (S_ISDIR(info.st_mode)) FailToOpen(path_, "it is a folder");
  if (!S_ISREG(info.st_mode)) FailToOpen(path_, "it is not a regular file");
  return static_cast<std::uint64_t>(info.st_size);
}

std::size_t ReadOnlyFile::ReadAt(std::uint64_t position, std::uint8_t* target,
                                 std::size_t size) const {
  for (;;) {
    const ssize_t got = ::pread(handle_, target, size, static_cast<off_t>(position));
    if (got >= 0) return static_cast<std::size_t>(got);
    // strerror's text may be overwritten by another reader's; this one's is not.
    if (errno != EINTR) FailToRead(path_, std::generic_category().message(errno));
  }
}

}  // namespace viewer
