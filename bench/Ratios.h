// Runs the registered benchmarks and then prints, for each ratio asked for,
// one line "<label>: <ratio> x <baseline>" from the fastest repetition of
// each, so that figures from one run on one machine are compared.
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
};

// The real time of the fastest repetition of each benchmark that ran, in
// seconds a step, by name.
class Fastest {
 public:
  void Note(const std::string& name, double seconds);
  std::optional<double> Seconds(const std::string& name) const;
  std::optional<double> Ratio(const std::string& measured, const std::string& baseline) const;

 private:
  std::map<std::string, double> seconds_;
};

// Runs the benchmarks that the command line selects, printing Google
// Benchmark's table; nothing when the command line is wrong.
std::optional<Fastest> RunBenchmarks(int argc, char** argv);

// Prints a line for each ratio of which both sides ran; fails when none did.
int PrintRatios(const Fastest& fastest, const std::vector<Ratio>& ratios);

int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios);

}  // namespace bench
