#include "Ratios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <unistd.h>

namespace bench {

void MemcpyFrame(benchmark::State& state) {
  // Source and target in one block, both cache-line aligned and apart by a
  // fixed amount: with the 16-byte skew that two separate large allocations
  // can get, glibc's memcpy here runs 15 times slower, and the baseline
  // would depend on the allocator's mood.
  constexpr std::size_t kFrameBytes = 256 * 256 * 2;
  constexpr std::size_t kTargetAt = kFrameBytes + 256;
  auto* block = static_cast<unsigned char*>(std::aligned_alloc(64, kTargetAt + kFrameBytes));
  std::memset(block, 0x5A, kTargetAt + kFrameBytes);
  for (auto _ : state) {
    std::memcpy(block + kTargetAt, block, kFrameBytes);
    benchmark::DoNotOptimize(block);
    benchmark::ClobberMemory();
  }
  std::free(block);
}

void Fastest::Note(const std::string& name, double seconds) {
  auto [it, fresh] = seconds_.try_emplace(name, seconds);
  if (!fresh) it->second = std::min(it->second, seconds);
  auto [slow, first] = slowest_.try_emplace(name, seconds);
  if (!first) slow->second = std::max(slow->second, seconds);
}

std::optional<double> Fastest::Spread(const std::string& name) const {
  const auto slow = slowest_.find(name);
  const std::optional<double> fast = Seconds(name);
  if (slow == slowest_.end() || !fast) return std::nullopt;
  return slow->second / *fast;
}

std::optional<double> Fastest::Seconds(const std::string& name) const {
  const auto it = seconds_.find(name);
  return it == seconds_.end() ? std::nullopt : std::optional(it->second);
}

std::optional<double> Fastest::Ratio(const std::string& measured, const std::string& baseline) const {
  const std::optional<double> top = Seconds(measured);
  const std::optional<double> bottom = Seconds(baseline);
  if (!top || !bottom) return std::nullopt;
  return *top / *bottom;
}

namespace {

// Google Benchmark's own table, plus the fastest time seen for each name.
class FastestReporter : public benchmark::ConsoleReporter {
 public:
  FastestReporter()
      : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      fastest.Note(run.run_name.function_name,
                   run.real_accumulated_time / static_cast<double>(run.iterations));
    }
  }
  Fastest fastest;
};

// In µs below a millisecond, in ms above.
std::string Time(double seconds) {
  char text[32];
  if (seconds < 1e-3) {
    std::snprintf(text, sizeof text, "%.0f µs", seconds * 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
  }
  return text;
}

}  // namespace

std::optional<Fastest> RunBenchmarks(int argc, char** argv) {
  // Asked for before the command line, which may still say otherwise.
  std::vector<char*> arguments(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), interleave);
  argc = static_cast<int>(arguments.size());
  argv = arguments.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return std::nullopt;
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.fastest;
}

int PrintRatios(const Fastest& fastest, const std::vector<Ratio>& ratios) {
  int missing = 0;
  for (const Ratio& ratio : ratios) {
    const std::optional<double> value = fastest.Ratio(ratio.measured, ratio.baseline);
    if (!value) {
      ++missing;  // filtered out on the command line
      continue;
    }
    std::printf("%s: %.2f x %s", ratio.label.c_str(), *value, ratio.baselineWord.c_str());
    if (ratio.spread) std::printf(", spread %.2f", fastest.Spread(ratio.measured).value_or(0));
    if (ratio.times) {
      std::printf(" (%s against %s)", Time(*fastest.Seconds(ratio.measured)).c_str(),
                  Time(*fastest.Seconds(ratio.baseline)).c_str());
    }
    std::printf("\n");
  }
  return missing == static_cast<int>(ratios.size()) && !ratios.empty() ? 1 : 0;
}

int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  const std::optional<Fastest> fastest = RunBenchmarks(argc, argv);
  return fastest ? PrintRatios(*fastest, ratios) : 1;
}

}  // namespace bench
