/*
 * Checks how a file becomes a block of memory: its length gives the block's size, the size is
 * reported, the block is allocated, the bytes are read in pieces with progress told after them,
 * and what the file does not fill is zeroed. The LoadFile tests give it a path, while the LoadFrom
 * tests pass a reader made in memory that can end early or fail at a chosen position. Allocator
 * and callbacks are arguments, so a test can dirty the block, refuse it, or stop the load from
 * inside. Failing and stopped loads compare OpenFiles before and after, which is why that value is
 * taken once the fixture file is written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include "SparseFile.h"
#endif

#include "FailedLoads.h"
#include "Loading.h"
#include "OpenFiles.h"
#include "TempDir.h"
#include "ViewState.h"

using testing_support::CountingBytes;
using testing_support::FailureOf;
using testing_support::NoMemory;
using testing_support::TempDir;
using viewer::LoadFile;

namespace {

struct LengthCase {
  std::uint64_t fileLength;
  std::uint32_t blockSize;
  std::int32_t coarseMaximum;
};

// The coarse bar has one step for each 256 bytes of the block.
TEST(BlockSizeFor, TakesTheLengthUpTo0xFFFFFFFFAndAtLeastTheMinimumWithItsCoarseRange) {
  // The coarse range drops the remainder: 0xFFFFFEFF / 256 gives 0xFFFFFE = 16777214, and 0x40001
  // still gives 1024. Lengths beyond 32 bits must end at the cap and not at their low half:
  // 0x10000000A cut to 32 bits would be 10 and come out as the 0x40000 minimum.
  const LengthCase cases[] = {
      {0, 0x40000, 1024},
      {10, 0x40000, 1024},
      {0x3FFFF, 0x40000, 1024},
      {0x40000, 0x40000, 1024},
      {0x40001, 0x40001, 1024},
      {0x400000, 0x400000, 16384},
      {0xFFFFFEFFu, 0xFFFFFEFFu, 16777214},
      {0xFFFFFFFEu, 0xFFFFFFFEu, 16777215},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 16777215},
      // From 4 GiB on, the first 0xFFFFFFFF bytes.
      {0x100000000u, 0xFFFFFFFFu, 16777215},
      {0x100000001u, 0xFFFFFFFFu, 16777215},
      {0x10000000Au, 0xFFFFFFFFu, 16777215},    // 4 GiB + 10
      {0x100080000u, 0xFFFFFFFFu, 16777215},    // 4 GiB + 512 KiB
      {0x1FFFFFFFFu, 0xFFFFFFFFu, 16777215},
      {0x200000000u, 0xFFFFFFFFu, 16777215},    // 8 GiB
      {0x200000001u, 0xFFFFFFFFu, 16777215},
      {0x20003FFFFu, 0xFFFFFFFFu, 16777215},
      {UINT64_MAX, 0xFFFFFFFFu, 16777215},
  };
  for (const auto& c : cases) {
    // All rows share the same two checks, so the trace is what tells which length failed.
    SCOPED_TRACE(testing::Message() << "length 0x" << std::hex << c.fileLength);
    EXPECT_EQ(viewer::BlockSizeFor(c.fileLength), c.blockSize);
    EXPECT_EQ(viewer::CoarseMaximumFor(viewer::BlockSizeFor(c.fileLength)), c.coarseMaximum);
  }
}

using testing_support::OpenFiles;

// Blocks handed out by the test allocator start dirty, so a byte the loader
// forgot to write shows.
std::uint8_t* DirtyBlock(std::uint32_t size) noexcept {
  // The memory comes from malloc, so whoever releases the block has to use free. A failed
  // allocation goes back as null, since the function may not throw.
  auto* block = static_cast<std::uint8_t*>(std::malloc(size));
  if (block) std::fill_n(block, size, 0xCC);
  return block;
}

// A file of 1000 bytes gets a 0x40000 byte block, so 261144 bytes behind it must have been
// cleared. With memory that happened to be zero already, this would pass even if the loader
// cleared nothing.
TEST(LoadFile, ZeroesEveryByteTheFileDoesNotFill) {
  TempDir dir;
  const auto path = dir.Write("short.bin", CountingBytes(1000));
  const auto loaded = LoadFile(path, [](std::uint32_t) {}, DirtyBlock);
  EXPECT_TRUE(std::all_of(loaded.data.get() + 1000, loaded.data.get() + loaded.size,
                          [](auto b) { return b == 0; }));
}

// The size goes out before the block is asked for, so 0x50000 arrives although no block is ever
// had. The file is larger than the minimum block, which makes the reported number the file's own
// length.
TEST(LoadFile, OutOfMemoryClosesTheFileAfterReportingTheSize) {
  TempDir dir;
  const auto path = dir.Write("big.bin", CountingBytes(0x50000));
  const auto before = OpenFiles();
  std::uint32_t reported = 0;
  EXPECT_EQ(FailureOf([&] { LoadFile(path, [&](std::uint32_t n) { reported = n; }, NoMemory); }),
            "Out of memory");
  EXPECT_EQ(reported, 0x50000u);
  EXPECT_EQ(OpenFiles(), before);
}

TEST(LoadFile, FileOfFourGiBOrMoreAsksForA0xFFFFFFFFByteBlock) {
#ifdef _WIN32
  GTEST_SKIP() << "a sparse file in memory is made with Linux's memfd";
#else
  // The low 32 bits of this length are 10, so a length cut short would report 0x40000 instead of
  // the cap. The load ends at the allocation, so the 8 GiB are never read.
  const auto file = testing_support::SparseFile::Make(0x200000000u + 10);  // 8 GiB + 10
  if (!file) GTEST_SKIP() << "the system makes no sparse file in memory";
  std::uint32_t reported = 0;
  EXPECT_EQ(
      FailureOf([&] { LoadFile(file->path(), [&](std::uint32_t n) { reported = n; }, NoMemory); }),
      "Out of memory");
  EXPECT_EQ(reported, 0xFFFFFFFFu);
#endif
}

using viewer::kReadPiece;

// The reports are running totals, not piece sizes, and end at the file's length rather than the
// block's: a 10 byte file reports 10 of 0x40000. An empty file still makes one report, of 0.
struct SizeCase {
  std::size_t fileSize;
  std::uint32_t blockSize;
  std::vector<std::uint32_t> reports;  // bytes read at each report of the progress
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter.
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.fileSize << " bytes"; }

class LoadFileSizeTest : public ::testing::TestWithParam<SizeCase> {
 protected:
  void ExpectTheFileThenZeros(const viewer::LoadedBlock& loaded) const {
    // A wrong size has to end the helper here, because the range of the zero check below is built
    // from it.
    ASSERT_EQ(loaded.size, GetParam().blockSize);
    const std::uint8_t* data = loaded.data.get();
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), data));
    EXPECT_TRUE(std::all_of(data + bytes.size(), data + loaded.size, [](auto b) { return b == 0; }));
  }

  // The order of these three members matters: path is initialized by writing bytes into dir, so
  // both must be declared before it.
  TempDir dir;
  const std::vector<std::uint8_t> bytes = CountingBytes(GetParam().fileSize);
  const std::string path = dir.Write("data.bin", bytes);
};

// Comparing whole vectors checks the number of calls too: the size must be reported exactly once.
TEST_P(LoadFileSizeTest, HoldsTheFileThenZeros) {
  std::vector<std::uint32_t> sizesReported;
  const auto loaded = LoadFile(path, [&](std::uint32_t n) { sizesReported.push_back(n); });
  EXPECT_EQ(sizesReported, std::vector<std::uint32_t>{GetParam().blockSize});
  ExpectTheFileThenZeros(loaded);
}

// The callback fills the vector without a lock, so the test relies on reports that come one at a
// time and in rising order.
TEST_P(LoadFileSizeTest, WithProgressReportsEachPieceAndLoadsTheSame) {
  std::vector<std::uint32_t> reports;
  const auto loaded = LoadFile(
      path, [](std::uint32_t) {}, DirtyBlock, [&](std::uint32_t read, std::uint32_t total) {
        EXPECT_EQ(total, GetParam().blockSize);
        reports.push_back(read);
        return true;
      });
  EXPECT_EQ(reports, GetParam().reports);
  ExpectTheFileThenZeros(loaded);
}

// The sizes sit on both sides of a piece's edge: one byte over gives a second report, while
// exactly three pieces give three reports and no extra one at the end. Test names are made from
// the file size, so no two cases may have the same one.
INSTANTIATE_TEST_SUITE_P(
    Sizes, LoadFileSizeTest,
    ::testing::Values(SizeCase{0, 0x40000, {0}}, SizeCase{10, 0x40000, {10}},
                      SizeCase{0x40000, 0x40000, {0x40000}}, SizeCase{0x40001, 0x40001, {0x40001}},
                      SizeCase{kReadPiece, kReadPiece, {kReadPiece}},
                      SizeCase{kReadPiece + 1, kReadPiece + 1, {kReadPiece, kReadPiece + 1}},
                      SizeCase{2 * kReadPiece + kReadPiece / 2, 2 * kReadPiece + kReadPiece / 2,
                               {kReadPiece, 2 * kReadPiece, 2 * kReadPiece + kReadPiece / 2}},
                      SizeCase{3 * kReadPiece, 3 * kReadPiece,
                               {kReadPiece, 2 * kReadPiece, 3 * kReadPiece}}),
    [](const auto& test) { return "bytes_" + std::to_string(test.param.fileSize); });

TEST(LoadFile, ProgressThatAsksToStopEndsTheLoadWithNoData) {
  TempDir dir;
  const auto path = dir.Write("data.bin", CountingBytes(3 * kReadPiece));
  const auto before = OpenFiles();
  std::uint32_t reported = 0;
  int reports = 0;
  // The first report returns true (1 < 2) and the second false (2 < 2), so the load stops with one
  // of its three pieces still unread.
  const auto loaded = LoadFile(
      path, [&](std::uint32_t n) { reported = n; }, viewer::AllocateBlock,
      [&](std::uint32_t, std::uint32_t) { return ++reports < 2; });
  // A stop is not a failure: nothing is thrown, and the caller knows it by the null data and zero
  // size.
  EXPECT_EQ(loaded.data, nullptr);
  EXPECT_EQ(loaded.size, 0u);
  EXPECT_EQ(reports, 2) << "no piece is read after the stop";
  EXPECT_EQ(reported, 3 * kReadPiece);
  EXPECT_EQ(OpenFiles(), before);
}

TEST(LoadFile, FailureInTheProgressClosesTheFile) {
  TempDir dir;
  const auto path = dir.Write("data.bin", CountingBytes(2 * kReadPiece));
  const auto before = OpenFiles();
  // The exception must come out as the callback threw it. The lambda needs its written return
  // type, since a body that only throws would be deduced as void.
  EXPECT_THROW(LoadFile(path, [](std::uint32_t) {}, viewer::AllocateBlock,
                        [](std::uint32_t, std::uint32_t) -> bool { throw std::bad_alloc(); }),
               std::bad_alloc);
  EXPECT_EQ(OpenFiles(), before);
}

// The system's file of the process's own memory is a regular file of
// length 0 whose first read fails at once: a read error on demand.
TEST(LoadFile, ReadThatFailsEndsTheLoadNamingTheFileAndTheReason) {
#ifdef _WIN32
  GTEST_SKIP() << "LoadingWindowsTest reads the same file through wine";
#else
  for (const bool withProgress : {false, true}) {
    SCOPED_TRACE(withProgress ? "with progress" : "without progress");
    const auto before = OpenFiles();
    std::uint32_t reported = 0;
    std::vector<std::uint32_t> reports;
    // Stays empty in the first pass, which makes that load one without progress.
    viewer::ReadProgress progress;
    if (withProgress) {
      progress = [&](std::uint32_t read, std::uint32_t) {
        reports.push_back(read);
        return true;
      };
    }
    EXPECT_EQ(FailureOf([&] {
                LoadFile("/proc/self/mem", [&](std::uint32_t n) { reported = n; },
                         viewer::AllocateBlock, progress);
              }),
              "Cannot read \"/proc/self/mem\": Input/output error");
    EXPECT_EQ(reported, 0x40000u) << "the range is set before the read";
    // This sets a failed first read apart from an empty file, which makes one report of 0.
    EXPECT_EQ(reports, std::vector<std::uint32_t>{}) << "nothing was read";
    EXPECT_EQ(OpenFiles(), before);
  }
#endif
}

constexpr std::uint32_t kMiB = 1u << 20;
// As a failing position this is out of reach: its distance from any position in a 24 MiB file is
// far larger than a read.
constexpr std::uint64_t kNowhere = UINT64_MAX;

// A file for LoadFrom that ends early (it shrank after its length was
// taken) or whose reads fail where they reach a position, as a bad disk's
// do. Its bytes tell their own position.
class ReaderStandIn final : public viewer::FileReader {
 public:
  ReaderStandIn(std::uint64_t endsAt, std::uint64_t failsAt) : endsAt_(endsAt), failsAt_(failsAt) {}

  // Mixing in the higher bytes makes a misplaced piece show: position 5 gives 0x05, but position
  // 0x400005, 4 MiB further on, gives 0x05 ^ 0x00 ^ 0x40 = 0x45.
  static std::uint8_t ByteAt(std::uint64_t position) {
    return static_cast<std::uint8_t>(position ^ (position >> 8) ^ (position >> 16));
  }

  std::size_t ReadAt(std::uint64_t position, std::uint8_t* target, std::size_t size) const override {
    if (failed_) {
      ++readsAfterFailure_;
      // A read after the failure takes its time, as on a failing disk, so
      // that the failure reaches the load while the others are at it, even
      // where the failing thread is put aside for a moment.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // True when the failing position lies in [position, position + size). The first comparison
    // keeps the subtraction from wrapping. With failsAt_ at 13 MiB + 5, a 4 MiB read at 12 MiB
    // fails (1 MiB + 5 is less than 4 MiB), and one at 8 MiB does not.
    if (position <= failsAt_ && failsAt_ - position < size) {
      // Set before the failure is raised, so that reads begun from here on are counted.
      failed_ = true;
      viewer::FailToRead("disk.bin", "Input/output error");
    }
    // Must come before the subtraction below, which would wrap for a position past the end. A read
    // across the end comes back short: 4 MiB asked at 8 MiB of a file ending at 10 MiB + 7 gives 2
    // MiB + 7.
    if (position >= endsAt_) return 0;
    const auto got = static_cast<std::size_t>(std::min<std::uint64_t>(size, endsAt_ - position));
    for (std::size_t i = 0; i < got; ++i) target[i] = ByteAt(position + i);
    return got;
  }

  int ReadsAfterFailure() const { return readsAfterFailure_; }

 private:
  std::uint64_t endsAt_, failsAt_;
  // ReadAt is const and may run on several threads at once, so what it records is both mutable and
  // atomic.
  mutable std::atomic<bool> failed_{false};
  mutable std::atomic<int> readsAfterFailure_{0};
};

constexpr std::uint32_t kStandInLength = 24 * kMiB;

// The load is told kStandInLength wherever the file really ends, and that difference is what plays
// the shrunken file. The reports go to the caller's vector so that they can still be examined
// after a load that throws.
viewer::LoadedBlock LoadStandIn(const ReaderStandIn& file, std::vector<std::uint32_t>& reports) {
  return viewer::LoadFrom(file, kStandInLength, [](std::uint32_t) {}, DirtyBlock,
                          [&](std::uint32_t read, std::uint32_t total) {
                            EXPECT_EQ(total, kStandInLength);
                            reports.push_back(read);
                            return true;
                          });
}

struct ShrunkCase {
  std::uint64_t endsAt;
  std::vector<std::uint32_t> reports;
};

TEST(LoadFrom, FileThatEndsEarlyKeepsWhatWasReadAndZerosAfterIt) {
  // Reports stop at the first piece that comes back short. With the end at 8 MiB the second piece
  // is still full, so only the empty third read reveals the end, and 8 MiB is reported twice.
  const ShrunkCase cases[] = {
      {0, {0}},
      {10, {10}},
      {8 * kMiB, {4 * kMiB, 8 * kMiB, 8 * kMiB}},  // at the end of a piece
      {10 * kMiB + 7, {4 * kMiB, 8 * kMiB, 10 * kMiB + 7}},
      {kStandInLength - 1, {4 * kMiB, 8 * kMiB, 12 * kMiB, 16 * kMiB, 20 * kMiB, kStandInLength - 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "ends at " << c.endsAt);
    const ReaderStandIn file(c.endsAt, kNowhere);
    std::vector<std::uint32_t> reports;
    const auto loaded = LoadStandIn(file, reports);
    EXPECT_EQ(reports, c.reports);
    // The block keeps the size promised at the start, even when the file gives less.
    ASSERT_EQ(loaded.size, kStandInLength);
    const std::uint8_t* data = loaded.data.get();
    // Counting up to the first difference, instead of comparing in one go, lets a failure tell the
    // position where the bytes go wrong.
    std::uint64_t wrong = 0;
    while (wrong < c.endsAt && data[wrong] == ReaderStandIn::ByteAt(wrong)) ++wrong;
    EXPECT_EQ(wrong, c.endsAt) << "the file's bytes differ from here";
    EXPECT_TRUE(std::all_of(data + c.endsAt, data + loaded.size, [](auto b) { return b == 0; }));
  }
}

TEST(LoadFrom, ReadThatFailsAnywhereEndsTheLoadAndStopsEveryReader) {
  // hardware_concurrency may return 0 when the number is unknown, and the bound on late reads
  // below needs at least one reader.
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  for (const std::uint64_t failsAt : {std::uint64_t{0}, std::uint64_t{13 * kMiB + 5},
                                      std::uint64_t{kStandInLength - 1}}) {
    SCOPED_TRACE(testing::Message() << "fails at " << failsAt);
    const ReaderStandIn file(kStandInLength, failsAt);
    std::vector<std::uint32_t> reports;
    EXPECT_EQ(FailureOf([&] { LoadStandIn(file, reports); }),
              "Cannot read \"disk.bin\": Input/output error");
    // A report of n covers bytes 0 to n - 1, so n may equal failsAt but not pass it. For 13 MiB +
    // 5, a report of 12 MiB is fine and one of 16 MiB is not.
    EXPECT_TRUE(std::all_of(reports.begin(), reports.end(), [&](auto read) { return read <= failsAt; }))
        << "a piece with the failure was reported as read";
    // Each reader ends the read it is in, and starts no other.
    EXPECT_LE(file.ReadsAfterFailure(), static_cast<int>(processors));
  }
}

TEST(ReadingText, CountsWholeMiBRoundedUpWithThousandsSeparated) {
  // Any started MiB counts as whole: 1 byte gives 1, and 5 MiB + 1 gives 6. The last row guards
  // the rounding against overflow, since adding kMiB - 1 to 0xFFFFFFFF in 32 bits would wrap and
  // show 0.
  const struct {
    std::uint32_t read, total;
    const char* text;
  } cases[] = {
      {312 * kMiB, 1024 * kMiB, "Reading 312 of 1,024 MiB"},
      {0, 1024 * kMiB, "Reading 0 of 1,024 MiB"},
      {1, 0x40000, "Reading 1 of 1 MiB"},
      {5 * kMiB + 1, 999 * kMiB, "Reading 6 of 999 MiB"},
      {1000 * kMiB, 1000 * kMiB, "Reading 1,000 of 1,000 MiB"},
      {0xFFFFFFFFu, 0xFFFFFFFFu, "Reading 4,096 of 4,096 MiB"},
  };
  for (const auto& c : cases) EXPECT_EQ(viewer::ReadingText(c.read, c.total), c.text);
}

// The path is built inside the test, because it depends on that test's own folder. A plain
// function pointer does the building, so the lambdas given for it cannot capture anything.
struct BadPathCase {
  const char* name;
  std::string (*make)(const TempDir&);
  std::string reason;
};

void PrintTo(const BadPathCase& c, std::ostream* out) { *out << c.name; }

class LoadFileErrorTest : public ::testing::TestWithParam<BadPathCase> {};

TEST_P(LoadFileErrorTest, NamesTheFileAndTheReasonAndLoadsNothing) {
  TempDir dir;
  const std::string path = GetParam().make(dir);
  const auto before = OpenFiles();
  // These paths are refused before any size is told, unlike a failing read, which comes after the
  // report.
  bool sizeReported = false;
  const std::string message =
      FailureOf([&] { LoadFile(path, [&](std::uint32_t) { sizeReported = true; }); });
  EXPECT_NE(message.find('"' + path + '"'), std::string::npos) << message;
  EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
  EXPECT_FALSE(sizeReported);
  EXPECT_EQ(OpenFiles(), before);
}

#ifdef _WIN32
const char* const kDevice = "NUL";
#else
// Reading this never reaches an end, so it has to be refused for its kind and not by its content.
const char* const kDevice = "/dev/zero";
#endif

// The fifo has no writer here, and a plain blocking open for reading would wait for one, so a
// wrong order of checks could hang the test instead of failing it.
INSTANTIATE_TEST_SUITE_P(
    Paths, LoadFileErrorTest,
    ::testing::Values(
        BadPathCase{"missing", [](const TempDir& d) { return (d.path() / "nothing.bin").string(); },
                    testing_support::kNoSuchFile},
        BadPathCase{"folder", [](const TempDir& d) { return d.path().string(); }, "it is a folder"},
        BadPathCase{"fifo",
                    [](const TempDir& d) { return d.Fifo("pipe.bin"); },
                    "it is not a regular file"},
        BadPathCase{"device", [](const TempDir&) { return std::string(kDevice); },
                    "it is not a regular file"}),
    [](const auto& test) { return std::string(test.param.name); });

// Root reads every file, so as root the load runs in a child that has
// given up root for the "nobody" user.
TEST(LoadFile, UnreadableFileIsRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "permission bits and fork are POSIX's; LoadingWindowsTest refuses a held file";
#else
  TempDir dir;
  const auto path = dir.Write("locked.bin", CountingBytes(10));
  // Anyone may pass through the folder; only the file itself is closed.
  using std::filesystem::perms;
  // Without the execute bits the child would be turned away at the folder, also with "Permission
  // denied", and the test would pass without ever reaching the file.
  std::filesystem::permissions(dir.path(), perms::owner_all | perms::group_exec | perms::others_exec);
  std::filesystem::permissions(path, perms::none);
  const auto refused = [&path] {
    return testing_support::LoadFailure(path).find("Permission denied") != std::string::npos;
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(refused());
    return;
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The group goes first, since setgid is no longer permitted once root is given up. If either
  // call fails the child exits with 1, so a load still run as root cannot count as a pass. Leaving
  // through _exit skips the destructors, so the child neither removes the folder its parent still
  // uses nor goes on to run further tests.
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    const bool dropped = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
    ::_exit(dropped && refused() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit status to trust, so a normal exit is required as well
  // as the 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
#endif
}

}  // namespace
