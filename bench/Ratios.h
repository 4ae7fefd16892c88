// Runs the registered benchmarks and then prints, for each ratio asked for,
// one line "<label>: <ratio> x <baseline>" from the fastest repetition of
// each, so that figures from one run on one machine are compared.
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
};

int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios);

}  // namespace bench
