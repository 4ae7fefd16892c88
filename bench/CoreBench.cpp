// The cost of one frame against copying the same amount of memory, and of
// loading a file
// against one thread reading it, into a reused buffer and into a fresh
// block, in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <system_error>
#include <string>
#include <unistd.h>
#include <vector>

#include "Frame.h"
#include "Loading.h"
#include "Ratios.h"

namespace {

constexpr std::size_t kPage = 4096;

// The frame as the window's bitmap holds it: rows of 512 bytes one after
// another, from 16 bytes into a page, all the alignment the allocator
// promises the window's bitmap.
class Bitmap final : public viewer::FrameRows {
 public:
  Bitmap() : page_(static_cast<std::uint16_t*>(std::aligned_alloc(kPage, kPage + kBytes))) {}
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  ~Bitmap() { std::free(page_); }

  std::span<std::uint16_t, viewer::kFrameSize> Row(int y) override {
    return std::span<std::uint16_t, viewer::kFrameSize>(
        data() + static_cast<std::size_t>(y) * viewer::kFrameSize, viewer::kFrameSize);
  }
  std::uint16_t* data() { return page_ + 8; }

 private:
  static constexpr std::size_t kBytes = viewer::kFrameSize * viewer::kFrameSize * 2;
  std::uint16_t* page_;
};

const std::vector<std::uint8_t>& Data() {
  static const std::vector<std::uint8_t> data = [] {
    std::vector<std::uint8_t> bytes(64u << 20);  // room for a width of 100000
    std::mt19937 random(1);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
  }();
  return data;
}

// The frames are drawn from the first page boundary in the data, so that a
// frame's offset is its source's alignment.
constexpr auto kAll = static_cast<std::uint32_t>((64u << 20) - kPage);
const std::uint8_t* FrameData() {
  const auto start = reinterpret_cast<std::uintptr_t>(Data().data());
  return Data().data() + (kPage - start % kPage) % kPage;
}

void Frame(benchmark::State& state, std::uint32_t size, std::uint32_t offset, std::int32_t width) {
  Bitmap bitmap;
  const viewer::FrameSource source{FrameData(), {size, offset, width, 0}};
  for (auto _ : state) {
    viewer::RenderFrame(source, bitmap);
    benchmark::DoNotOptimize(bitmap.data());
    benchmark::ClobberMemory();
  }
}

// A file of the random bytes, repeated to its size, where the system keeps
// it in memory (/dev/shm) if it can, so that a load reads from memory as
// from the page cache. Removed when the run ends.
class LoadFiles {
 public:
  ~LoadFiles() {
    std::error_code ignored;
    for (const auto& [bytes, path] : paths_) std::filesystem::remove(path, ignored);
  }
  const std::string& Of(std::uint64_t bytes) {
    auto [it, fresh] = paths_.try_emplace(bytes);
    if (fresh) it->second = Write(bytes);
    return it->second;
  }

 private:
  static std::string Write(std::uint64_t bytes) {
    const std::filesystem::path shm = "/dev/shm";
    const auto folder = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    const auto path = (folder / ("gbaview-bench-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(bytes) + ".bin")).string();
    std::ofstream out(path, std::ios::binary);
    for (std::uint64_t at = 0; at < bytes; at += Data().size()) {
      const auto part = static_cast<std::streamsize>(std::min<std::uint64_t>(Data().size(), bytes - at));
      out.write(reinterpret_cast<const char*>(Data().data()), part);
    }
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
    ReadThrough(path);
    return path;
  }

  // The first read of pages just written moves each of them to the page
  // cache's list of pages in use, under a lock that every reader takes: the
  // first load of 3 GiB took a quarter longer than the next ones. A user's
  // repeated loads find the file's pages moved already, so the file is read
  // once before anything is timed, and the repetition that happens to come
  // first is not the slowest for it.
  static void ReadThrough(const std::string& path) {
    std::vector<char> buffer(1u << 20);
    std::ifstream in(path, std::ios::binary);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
    }
  }
  std::map<std::uint64_t, std::string> paths_;
};

LoadFiles& Files() {
  static LoadFiles files;
  return files;
}

// What the load is measured against: one thread reading the same file into
// a buffer of 1 MiB that it reuses, so no page of it is ever new.
void OneThreadRead(benchmark::State& state, std::uint64_t bytes) {
  const std::string& path = Files().Of(bytes);
  std::vector<std::uint8_t> buffer(1u << 20);
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
  }
}

// What a load must beat on a processor or two: one thread, one read() of
// the whole file straight into a fresh block, which faults its pages in as
// it copies. The block goes untimed, as the load's does.
void OneReadIntoFreshBlock(benchmark::State& state, std::uint64_t bytes) {
  const std::string& path = Files().Of(bytes);
  const auto size = static_cast<std::size_t>(bytes);
  for (auto _ : state) {
    auto* block = static_cast<char*>(std::malloc(size));
    if (!block) {
      state.SkipWithError("no memory for the block");
      break;
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    for (std::size_t at = 0; at < size;) {
      const ssize_t got = ::read(fd, block + at, size - at);
      if (got <= 0) break;
      at += static_cast<std::size_t>(got);
    }
    ::close(fd);
    benchmark::DoNotOptimize(block);
    state.PauseTiming();
    std::free(block);
    state.ResumeTiming();
  }
}

void Load(benchmark::State& state, std::uint64_t bytes, bool withProgress) {
  const std::string& path = Files().Of(bytes);
  std::uint32_t reports = 0;
  viewer::ReadProgress progress;
  if (withProgress) {
    progress = [&reports](std::uint32_t, std::uint32_t) {
      ++reports;
      return true;
    };
  }
  for (auto _ : state) {
    auto loaded = viewer::LoadFile(path, [](std::uint32_t) {}, viewer::AllocateBlock, progress);
    benchmark::DoNotOptimize(loaded.data.get());
    // The window lets a block go at the next Open, before its file dialog
    // shows: that is no part of the wait for the load.
    state.PauseTiming();
    loaded = {};
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(reports);
}

// Each benchmark is named once, here, and its ratio line made from it.
struct FrameCase {
  const char* name;
  const char* label;
  std::uint32_t size, offset;
  std::int32_t width;
};

// Sources from the start of a cache line, from an odd word, from the middle
// of a 32-byte vector and of a line. The first four lie 32 to 64 bytes below
// the pixels in the low twelve address bits, where a loop that runs forward
// waits on its own stores; from byte 2050 they lie 2 KiB apart. A width of
// 240 moves the two by 32 bytes a row, through every relation.
const FrameCase kFrames[] = {
    {"width-256", "frame width-256", kAll, 0, 256},
    {"width-256-at-2", "frame width-256 from byte 2", kAll, 2, 256},
    {"width-256-at-16", "frame width-256 from byte 16", kAll, 16, 256},
    {"width-256-at-32", "frame width-256 from byte 32", kAll, 32, 256},
    {"width-256-at-2050", "frame width-256 from byte 2050", kAll, 2050, 256},
    {"width-240", "frame width-240", kAll, 0, 240},
    {"width-240-at-2", "frame width-240 from byte 2", kAll, 2, 240},
    {"width-240-at-16", "frame width-240 from byte 16", kAll, 16, 240},
    {"width-240-at-32", "frame width-240 from byte 32", kAll, 32, 240},
    // Rows 0-127 inside, rows 128-255 past the end.
    {"past-end", "frame past-end", 0x10000, 0, 256},
    {"width-100000", "frame width-100000", kAll, 0, 100000},
};

struct LoadCase {
  const char* size;  // as the line names it
  std::uint64_t bytes;
  int repetitions;
};

const LoadCase kLoads[] = {
    {"32MiB", 32ull << 20, 20},
    {"1GiB", 1ull << 30, 8},
    {"3GiB", 3ull << 30, 6},
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<bench::Ratio> ratios;
  const std::string memcpy = "memcpy";
  benchmark::RegisterBenchmark(memcpy.c_str(), bench::MemcpyFrame)->Repetitions(5);
  for (const FrameCase& c : kFrames) {
    benchmark::RegisterBenchmark(c.name, Frame, c.size, c.offset, c.width)->Repetitions(5);
    ratios.push_back({c.label, c.name, memcpy, "memcpy"});
  }
  // Timed by the clock on the wall: the calling thread's own processor time
  // leaves out the load's other threads, and would have far more iterations
  // run than the time asks.
  for (const LoadCase& c : kLoads) {
    const std::string load = std::string("load-") + c.size, read = "one-thread-read-" + std::string(c.size);
    benchmark::RegisterBenchmark(read.c_str(), OneThreadRead, c.bytes)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(c.repetitions);
    benchmark::RegisterBenchmark(load.c_str(), Load, c.bytes, false)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(c.repetitions);
    ratios.push_back({std::string("load ") + c.size, load, read, "one-thread read", true});
  }
  // Against the one read into a fresh block, which matters where the load
  // has few processors: run alone under taskset -c 0,1, for instance.
  for (const LoadCase& c : kLoads) {
    const std::string load = std::string("load-") + c.size, fresh = "one-read-fresh-block-" + std::string(c.size);
    benchmark::RegisterBenchmark(fresh.c_str(), OneReadIntoFreshBlock, c.bytes)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(c.repetitions);
    ratios.push_back({std::string("load ") + c.size, load, fresh, "one read into a fresh block"});
  }
  // The reports of the progress cost nothing beside the reading.
  const std::string quiet = "load-256MiB", told = "load-256MiB-progress";
  benchmark::RegisterBenchmark(quiet.c_str(), Load, 256ull << 20, false)
      ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10);
  benchmark::RegisterBenchmark(told.c_str(), Load, 256ull << 20, true)
      ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10);
  ratios.push_back({"load 256MiB with progress", told, quiet, "without"});
  return bench::RunWithRatios(argc, argv, ratios);
}
