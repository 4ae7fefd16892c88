#include "Ratios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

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

namespace {

// Google Benchmark's own table, plus the fastest time seen for each name.
class FastestReporter : public benchmark::ConsoleReporter {
 public:
  FastestReporter()
      : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      auto [it, fresh] = fastest.try_emplace(name, std::numeric_limits<double>::infinity());
      it->second = std::min(it->second, run.GetAdjustedRealTime());
      slowest[name] = std::max(slowest[name], run.GetAdjustedRealTime());
    }
  }
  std::map<std::string, double> fastest, slowest;
};

}  // namespace

int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  // Asked for before the command line, which may still say otherwise.
  std::vector<char*> arguments(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), interleave);
  argc = static_cast<int>(arguments.size());
  argv = arguments.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  int missing = 0;
  for (const Ratio& ratio : ratios) {
    const auto measured = reporter.fastest.find(ratio.measured);
    const auto baseline = reporter.fastest.find(ratio.baseline);
    if (measured == reporter.fastest.end() || baseline == reporter.fastest.end()) {
      ++missing;  // filtered out on the command line
      continue;
    }
    std::printf("%s: %.2f x %s", ratio.label.c_str(), measured->second / baseline->second,
                ratio.baselineWord.c_str());
    if (ratio.spread) std::printf(", spread %.2f", reporter.slowest[ratio.measured] / measured->second);
    std::printf("\n");
  }
  return missing == static_cast<int>(ratios.size()) && !ratios.empty() ? 1 : 0;
}

}  // namespace bench
