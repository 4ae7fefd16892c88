// Preloaded into the program: every read of the one file that SLOW_READS_OF
// names waits 20 ms and gives at most 64 KiB, as a slow network share
// would, so that a load of it lasts long enough to be closed in the middle.
// Any other file reads as always.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr std::size_t kMostPerRead = 64 << 10;

// SLOW_READS_OF is a canonical path, as the link of an open file reads.
bool IsTheSlowFile(int fd) {
  const char* slow = std::getenv("SLOW_READS_OF");
  if (!slow) return false;
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t length = ::readlink(link, target, sizeof target - 1);
  if (length < 0) return false;
  target[length] = '\0';
  return std::strcmp(target, slow) == 0;
}

void WaitForTheDisk() {
  timespec left{0, 20'000'000};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

template <typename Offset>
ssize_t SlowRead(const char* name, int fd, void* target, std::size_t size, Offset position) {
  using Read = ssize_t (*)(int, void*, std::size_t, Offset);
  const auto read = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, name));
  if (!read) {
    errno = ENOSYS;
    return -1;
  }
  if (IsTheSlowFile(fd)) {
    WaitForTheDisk();
    size = std::min(size, kMostPerRead);
  }
  return read(fd, target, size, position);
}

}  // namespace

extern "C" ssize_t pread(int fd, void* target, std::size_t size, off_t position) {
  return SlowRead("pread", fd, target, size, position);
}

extern "C" ssize_t pread64(int fd, void* target, std::size_t size, off64_t position) {
  return SlowRead("pread64", fd, target, size, position);
}
