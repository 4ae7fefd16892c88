// Runs the registered benchmarks, their repetitions in a random order so
// that a measurement and its baseline alternate, and then prints, for each
// ratio asked for, one line "<label>: <ratio> x <baseline>" from the fastest
// repetition of each, so that figures from one run on one machine are
// compared; with ", spread <s>" added where asked, the slowest repetition of
// the measured one over its fastest.
#pragma once

#include <benchmark/benchmark.h>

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
};

int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios);

}  // namespace bench
