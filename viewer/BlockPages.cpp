#include "BlockPages.h"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace viewer {

void MapPagesForWriting([[maybe_unused]] std::uint8_t* start,
                        [[maybe_unused]] std::size_t size) noexcept {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  // Only whole pages of the range: the pages at its ends may hold another
  // owner's bytes or lie outside the block's mapping.
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto from = (reinterpret_cast<std::uintptr_t>(start) + page - 1) / page * page;
  const auto to = (reinterpret_cast<std::uintptr_t>(start) + size) / page * page;
  // A kernel before 5.14 refuses the advice; the read then faults them in.
  if (from < to) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#endif
}

}  // namespace viewer
