// The cost of one frame, and of loading a file, against copying the same
// amount of memory in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <vector>

#include "Frame.h"
#include "Loading.h"
#include "Ratios.h"
#include "TempDir.h"

namespace {

constexpr std::size_t kPage = 4096;

// The frame as the window's bitmap holds it: rows of 512 bytes one after
// another, from 64 bytes into a page, where the allocator puts the window's
// cache-line aligned pixels.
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
  std::uint16_t* data() { return page_ + 32; }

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

BENCHMARK(bench::MemcpyFrame)->Name("memcpy")->Repetitions(5);
// Sources from the start of a cache line, from an odd word, from the middle
// of a 32-byte vector and of a line. The first four lie 32 to 64 bytes below
// the pixels in the low twelve address bits, where a loop that runs forward
// waits on its own stores; from byte 2050 they lie 2 KiB apart. A width of
// 240 moves the two by 32 bytes a row, through every relation.
BENCHMARK_CAPTURE(Frame, width_256, kAll, 0, 256)->Name("width-256")->Repetitions(5);
BENCHMARK_CAPTURE(Frame, width_256_2, kAll, 2, 256)->Name("width-256-at-2")->Repetitions(5);
BENCHMARK_CAPTURE(Frame, width_256_16, kAll, 16, 256)->Name("width-256-at-16")->Repetitions(5);
BENCHMARK_CAPTURE(Frame, width_256_32, kAll, 32, 256)->Name("width-256-at-32")->Repetitions(5);
BENCHMARK_CAPTURE(Frame, width_256_2050, kAll, 2050, 256)->Name("width-256-at-2050")->Repetitions(5);
BENCHMARK_CAPTURE(Frame, width_240, kAll, 0, 240)->Name("width-240")->Repetitions(5);
BENCHMARK_CAPTURE(Frame, width_240_2, kAll, 2, 240)->Name("width-240-at-2")->Repetitions(5);
BENCHMARK_CAPTURE(Frame, width_240_16, kAll, 16, 240)->Name("width-240-at-16")->Repetitions(5);
BENCHMARK_CAPTURE(Frame, width_240_32, kAll, 32, 240)->Name("width-240-at-32")->Repetitions(5);
// Rows 0-127 inside, rows 128-255 past the end.
BENCHMARK_CAPTURE(Frame, past_end, 0x10000, 0, 256)->Name("past-end")->Repetitions(5);
BENCHMARK_CAPTURE(Frame, width_100000, kAll, 0, 100000)->Name("width-100000")->Repetitions(5);

constexpr std::size_t kLoadBytes = 32u << 20;
constexpr std::size_t kLongLoadBytes = 256u << 20;

// A file of the random bytes, repeated to its size.
std::string WriteLoadFile(std::size_t bytes) {
  static testing_support::TempDir dir;
  std::vector<std::uint8_t> content(bytes);
  for (std::size_t at = 0; at < bytes; at += Data().size()) {
    std::copy_n(Data().begin(), std::min(Data().size(), bytes - at),
                content.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return dir.Write("load-" + std::to_string(bytes) + ".bin", content);
}

const std::string& LoadFilePath() {
  static const std::string path = WriteLoadFile(kLoadBytes);
  return path;
}

void PlainRead(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(kLoadBytes);
  for (auto _ : state) {
    const int fd = ::open(LoadFilePath().c_str(), O_RDONLY);
    std::size_t done = 0;
    while (done < kLoadBytes) {
      const ssize_t got = ::read(fd, buffer.data() + done, kLoadBytes - done);
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
  }
}

void Load(benchmark::State& state) {
  for (auto _ : state) {
    auto loaded = viewer::LoadFile(LoadFilePath(), [](std::uint32_t) {});
    benchmark::DoNotOptimize(loaded.data.get());
  }
}

// The same load, told of each piece read as the window's progress is.
void LongLoad(benchmark::State& state, bool withProgress) {
  // Loaded once before it is timed, so that neither case meets it first.
  static const std::string path = [] {
    auto file = WriteLoadFile(kLongLoadBytes);
    viewer::LoadFile(file, [](std::uint32_t) {});
    return file;
  }();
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
  }
  benchmark::DoNotOptimize(reports);
}

BENCHMARK(PlainRead)->Name("plain-read")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(Load)->Name("load-32MiB")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(LongLoad, without, false)->Name("load-256MiB")->Unit(benchmark::kMillisecond)->Repetitions(10);
BENCHMARK_CAPTURE(LongLoad, with, true)->Name("load-256MiB-progress")->Unit(benchmark::kMillisecond)->Repetitions(10);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"frame width-256", "width-256", "memcpy", "memcpy"},
                               {"frame width-256 from byte 2", "width-256-at-2", "memcpy", "memcpy"},
                               {"frame width-256 from byte 16", "width-256-at-16", "memcpy", "memcpy"},
                               {"frame width-256 from byte 32", "width-256-at-32", "memcpy", "memcpy"},
                               {"frame width-256 from byte 2050", "width-256-at-2050", "memcpy", "memcpy"},
                               {"frame width-240", "width-240", "memcpy", "memcpy"},
                               {"frame width-240 from byte 2", "width-240-at-2", "memcpy", "memcpy"},
                               {"frame width-240 from byte 16", "width-240-at-16", "memcpy", "memcpy"},
                               {"frame width-240 from byte 32", "width-240-at-32", "memcpy", "memcpy"},
                               {"frame past-end", "past-end", "memcpy", "memcpy"},
                               {"frame width-100000", "width-100000", "memcpy", "memcpy"},
                               {"load 32MiB", "load-32MiB", "plain-read", "plain read"},
                               {"load 256MiB with progress", "load-256MiB-progress", "load-256MiB", "without"}});
}
