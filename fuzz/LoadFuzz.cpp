// Files of any size and content, loaded as the viewer loads them: the block
// has the size rule's size, holds the file's bytes and zeros after them, and
// a refused block gives "Out of memory" with nothing left open. The file is
// a memfd, a real file in memory that is opened by its path, so no input
// waits for a disk.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "FuzzInput.h"
#include "Loading.h"

namespace {

std::uint8_t* Refuse(std::uint32_t) noexcept { return nullptr; }

// One file for every input, rewritten each time.
class MemoryFile {
 public:
  MemoryFile() : fd_(::memfd_create("load-fuzz.bin", MFD_CLOEXEC)) {
    if (fd_ < 0) std::abort();
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  const std::string& Write(const std::vector<std::uint8_t>& content) {
    if (::ftruncate(fd_, 0) != 0) std::abort();
    if (::pwrite(fd_, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size())) std::abort();
    return path_;
  }

 private:
  int fd_;
  std::string path_;
};

// The descriptor the next open would get. The loader opens one; if it stays
// open, this number is taken afterwards.
int LowestFreeDescriptor() {
  const int probe = ::dup(STDIN_FILENO);
  if (probe < 0) std::abort();
  ::close(probe);
  return probe;
}

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// Sizes up to 1 MiB, or, picked by the top bits, a small file or one close
// to the minimum block, where the size rule turns.
std::size_t PickSize(FuzzInput& in) {
  const auto raw = in.Take<std::uint32_t>();
  switch (raw >> 20 & 3) {
    case 1: return raw % 0x1000;
    case 2: return viewer::kMinimumBlockSize - 0x800 + raw % 0x1000;
    case 3: return viewer::kMinimumBlockSize - 4 + raw % 8;
    default: return raw % (1u << 20);
  }
}

// The input's bytes repeated to fill size bytes, or, when there are none,
// the bytes 0, 1, 2 and on. Each copy doubles what is there, so that a long
// file from a short input costs a few copies; the one buffer serves all
// inputs, so its pages are not faulted in again each time.
const std::vector<std::uint8_t>& Repeated(const FuzzInput& in, std::size_t size) {
  static std::vector<std::uint8_t> content;
  content.resize(size);
  std::size_t done = std::min(size, in.restSize() ? in.restSize() : std::size_t{256});
  if (in.restSize()) {
    std::memcpy(content.data(), in.rest(), done);
  } else {
    for (std::size_t i = 0; i < done; ++i) content[i] = static_cast<std::uint8_t>(i);
  }
  for (; done < size; done *= 2) std::memcpy(content.data() + done, content.data(), std::min(done, size - done));
  return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t length) {
  static MemoryFile file;
  FuzzInput in(bytes, length);
  const auto refuse = in.Take<std::uint8_t>() == 0xA5;
  const std::size_t size = PickSize(in);
  const std::vector<std::uint8_t>& content = Repeated(in, size);
  const std::string& path = file.Write(content);
  const int next = LowestFreeDescriptor();

  std::uint32_t reported = 0;
  const auto sizeKnown = [&](std::uint32_t n) { reported = n; };
  if (refuse) {
    try {
      viewer::LoadFile(path, sizeKnown, Refuse);
      std::abort();
    } catch (const viewer::LoadError& e) {
      if (std::strcmp(e.what(), viewer::kOutOfMemory) != 0) std::abort();
    }
  } else {
    const viewer::LoadedBlock loaded = viewer::LoadFile(path, sizeKnown);
    if (loaded.size != viewer::BlockSizeFor(size) || reported != loaded.size) std::abort();
    if (size && std::memcmp(content.data(), loaded.data.get(), size) != 0) std::abort();
    static const std::vector<std::uint8_t> zeros(viewer::kMinimumBlockSize);
    if (std::memcmp(loaded.data.get() + size, zeros.data(), loaded.size - size) != 0) std::abort();
  }
  if (reported != viewer::BlockSizeFor(size) || IsOpen(next)) std::abort();
  return 0;
}
