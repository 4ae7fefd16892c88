#include "Loading.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace viewer {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
  throw LoadError("Cannot open \"" + path + "\": " + reason);
}

// The open file, closed however the load ends.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::string& path) : path_(path) {
    // O_NONBLOCK keeps a FIFO without a writer from hanging the open.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) Fail(path_, std::strerror(errno));
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile() { ::close(fd_); }

  std::uint64_t RegularFileLength() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) Fail(path_, std::strerror(errno));
    if (S_ISDIR(info.st_mode)) Fail(path_, "it is a folder");
    if (!S_ISREG(info.st_mode)) Fail(path_, "it is not a regular file");
    return static_cast<std::uint64_t>(info.st_size);
  }

  // Reads from the start until size bytes are in or the file ends; one read
  // may return less than asked. A failing read ends it early, unreported.
  std::size_t ReadStart(std::uint8_t* block, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t got = ::pread(fd_, block + done, size - done, static_cast<off_t>(done));
      if (got > 0) {
        done += static_cast<std::size_t>(got);
      } else if (got == 0 || errno != EINTR) {
        break;
      }
    }
    return done;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace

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

LoadedBlock LoadFile(const std::string& path,
                     const std::function<void(std::uint32_t)>& blockSizeKnown,
                     BlockAllocator allocate) {
  const ReadOnlyFile file(path);
  const std::uint32_t size = BlockSizeFor(file.RegularFileLength());
  blockSizeKnown(size);

  DataBlock block(allocate(size));
  if (!block) throw LoadError(kOutOfMemory);
  // The block is written once: the file's bytes, then zeros after them.
  const std::size_t read = file.ReadStart(block.get(), size);
  std::memset(block.get() + read, 0, size - read);
  return {std::move(block), size};
}

}  // namespace viewer
