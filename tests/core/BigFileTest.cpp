// A real load of a file above 4 GiB. It takes a 4 GiB block, so it runs
// alone (see CMakeLists.txt) and only where the memory is there to spare.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "Loading.h"
#include "SparseFile.h"
#include "ViewState.h"

namespace {

// What the system could give without swapping, in bytes; 0 if unknown.
std::uint64_t MemoryAvailable() {
  std::ifstream info("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  while (info >> key >> kib) {
    if (key == "MemAvailable:") return kib << 10;
    info.ignore(64, '\n');
  }
  return 0;
}

// The block, the sanitizers' shadow of it, and room for everything else.
constexpr std::uint64_t kMemoryNeeded = 6ull << 30;

std::vector<std::uint8_t> Marks(std::uint8_t first, std::size_t count) {
  std::vector<std::uint8_t> marks(count);
  for (std::size_t i = 0; i < count; ++i) marks[i] = static_cast<std::uint8_t>(first + 3 * i);
  return marks;
}

TEST(BigFile, AboveFourGiBLoadsItsFirst0xFFFFFFFFBytes) {
  if (const auto available = MemoryAvailable(); available < kMemoryNeeded) {
    GTEST_SKIP() << "needs " << (kMemoryNeeded >> 20) << " MiB of free memory, the system has "
                 << (available >> 20);
  }
  constexpr std::uint64_t kLength = 0x140000000;  // 5 GiB
  constexpr std::uint64_t kEndMarks = 0xFFFFFFFFu - 16;
  const auto file = testing_support::SparseFile::Make(kLength);
  if (!file) GTEST_SKIP() << "the system makes no sparse file in memory";
  const auto start = Marks(1, 16), end = Marks(101, 16), beyond = Marks(201, 16);
  ASSERT_TRUE(file->WriteAt(0, start) && file->WriteAt(kEndMarks, end) &&
              file->WriteAt(0xFFFFFFFFu, beyond));

  std::uint32_t reported = 0;
  const auto loaded = viewer::LoadFile(file->path(), [&](std::uint32_t n) { reported = n; });

  EXPECT_EQ(reported, 0xFFFFFFFFu);
  EXPECT_EQ(viewer::CoarseMaximumFor(reported), 0xFFFFFF);
  ASSERT_EQ(loaded.size, 0xFFFFFFFFu);
  const std::uint8_t* data = loaded.data.get();
  EXPECT_TRUE(std::equal(start.begin(), start.end(), data));
  EXPECT_TRUE(std::all_of(data + start.size(), data + 0x10000, [](auto b) { return b == 0; }));
  EXPECT_TRUE(std::all_of(data + 0x80000000u, data + 0x80010000u, [](auto b) { return b == 0; }));
  EXPECT_TRUE(std::all_of(data + kEndMarks - 0x10000, data + kEndMarks, [](auto b) { return b == 0; }));
  // The block ends with the marks just below 0xFFFFFFFF; those from there
  // on are beyond it.
  EXPECT_TRUE(std::equal(end.begin(), end.end(), data + kEndMarks));
}

}  // namespace
