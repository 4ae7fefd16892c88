#include "ReadOnlyFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Loading.h"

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
    if (errno != EINTR) return 0;
  }
}

std::uint8_t* AllocateBlock(std::uint32_t size) noexcept {
  // A large block goes on 2 MiB pages where the system has them: reading a
  // file into fresh 4 KiB pages costs a page fault every 4 KiB, and that,
  // not the copy, was most of the load time.
  constexpr std::uint32_t kHugePage = 2u << 20;
  if (size < kHugePage) return static_cast<std::uint8_t*>(std::malloc(size));
  void* block = nullptr;
  if (::posix_memalign(&block, kHugePage, size) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
  // Only whole huge pages, so a block's last partial one costs no memory.
  ::madvise(block, size & ~(kHugePage - 1), MADV_HUGEPAGE);
#endif
  return static_cast<std::uint8_t*>(block);
}

}  // namespace viewer
