#include <gtest/gtest.h>

#include "BlockPages.h"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

const std::size_t kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
constexpr std::size_t kPages = 16;

// A private anonymous region of kPages pages, none of them in memory yet,
// each mapped on its own when it is touched.
class Region {
 public:
  Region() {
    void* at = ::mmap(nullptr, kPages * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at != MAP_FAILED) {
      start_ = static_cast<std::uint8_t*>(at);
      ::madvise(at, kPages * kPage, MADV_NOHUGEPAGE);  // no page maps its neighbours too
    }
  }
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;
  ~Region() {
    if (start_) ::munmap(start_, kPages * kPage);
  }
  std::uint8_t* Start() const { return start_; }

  // Which pages are in memory, as the system tells it without touching them.
  std::vector<bool> Resident() const {
    std::vector<unsigned char> pages(kPages);
    if (::mincore(start_, kPages * kPage, pages.data()) != 0) ADD_FAILURE() << std::strerror(errno);
    std::vector<bool> resident(kPages);
    std::transform(pages.begin(), pages.end(), resident.begin(), [](unsigned char p) { return (p & 1) != 0; });
    return resident;
  }

 private:
  std::uint8_t* start_ = nullptr;
};

bool SystemMapsAhead() {
  const Region probe;
  return probe.Start() && ::madvise(probe.Start(), kPage, MADV_POPULATE_WRITE) == 0;
}

struct RangeCase {
  std::size_t from, size;            // in bytes from the region's start
  std::size_t firstMapped, endMapped;  // the pages then in memory
};

TEST(MapPagesForWriting, MapsEachPageWhollyInTheRangeAndNoOther) {
  if (!SystemMapsAhead()) GTEST_SKIP() << "this kernel maps no pages ahead of a write";
  const RangeCase cases[] = {
      {0, kPages * kPage, 0, kPages},
      {kPage, 4 * kPage, 1, 5},
      {kPage + 1, 4 * kPage, 2, 5},      // the two pages cut at the ends stay
      {kPage - 1, 4 * kPage + 2, 1, 5},
      {100, kPage - 200, 0, 0},          // inside one page
      {3 * kPage - 1, 2, 0, 0},          // across a boundary, no whole page
      {5 * kPage, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << ", " << c.size << " bytes");
    const Region region;
    ASSERT_NE(region.Start(), nullptr);
    viewer::MapPagesForWriting(region.Start() + c.from, c.size);
    std::vector<bool> expected(kPages, false);
    std::fill(expected.begin() + static_cast<std::ptrdiff_t>(c.firstMapped),
              expected.begin() + static_cast<std::ptrdiff_t>(c.endMapped), true);
    EXPECT_EQ(region.Resident(), expected);
  }
}

TEST(MapPagesForWriting, LeavesTheBytesAsTheyWere) {
  const Region region;
  ASSERT_NE(region.Start(), nullptr);
  for (std::size_t i = 0; i < kPages * kPage; ++i) region.Start()[i] = static_cast<std::uint8_t>(i * 7 + 1);
  viewer::MapPagesForWriting(region.Start() + 10, 8 * kPage);
  std::size_t changed = 0;
  for (std::size_t i = 0; i < kPages * kPage; ++i) changed += region.Start()[i] != static_cast<std::uint8_t>(i * 7 + 1);
  EXPECT_EQ(changed, 0u);
}

}  // namespace
#endif
