// Runs the registered benchmarks, their repetitions in a random order so
// that a measurement and its baseline alternate, and then prints, for each
// ratio asked for, one line "<label>: <ratio> x <baseline>" from the fastest
// repetition of each, so that figures from one run on one machine are
// compared; with ", spread <s>" added where asked, the slowest repetition of
// the measured one over its fastest, and the two times where asked.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// The baseline: copying one frame's worth of memory, 128 KiB.
void MemcpyFrame(benchmark::State& state);

struct Ratio {
  std::string label;        // what the line is headed with
  std::string measured;     // benchmark name
  std::string baseline;     // benchmark name
  std::string baselineWord; // how the baseline is named in the line
  bool spread = false;      // whether the line gives the measured one's slowest / fastest
  bool times = false;       // whether the line gives both sides' own times too
};

// The real time of the fastest repetition of each benchmark that ran, in
// seconds a step, by name.
class Fastest {
 public:
  void Note(const std::string& name, double seconds);
  std::optional<double> Seconds(const std::string& name) const;
  std::optional<double> Ratio(const std::string& measured, const std::string& baseline) const;
  // The slowest repetition over the fastest.
  std::optional<double> Spread(const std::string& name) const;

 private:
  std::map<std::string, double> seconds_, slowest_;
};

// Runs the benchmarks that the command line selects, printing Google
// Benchmark's table; nothing when the command line is wrong.
std::optional<Fastest> RunBenchmarks(int argc, char** argv);

// Prints a line for each ratio of which both sides ran; fails when none did.
int PrintRatios(const Fastest& fastest, const std::vector<Ratio>& ratios);

int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios);

}  // namespace bench
