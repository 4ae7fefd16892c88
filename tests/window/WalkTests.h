// What every walk's tests ask of a walk of theirs: a short walk from a
// fixed seed in every test run, the runs of steps of the faults found each
// from a fresh window, and the long walk of make walk.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>

#include "FoundFaults.h"
#include "TempDir.h"
#include "WalkRunner.h"

namespace testing_support {

inline constexpr std::size_t kShortWalkSteps = 40;

template <typename Walk>
void ExpectShortWalkAsTheModelSays(const WalkRunner<Walk>& runner, const std::string& name) {
  const auto start = std::chrono::steady_clock::now();
  const WalkResult result =
      runner.Run(1, kShortWalkSteps, 20, std::chrono::steady_clock::time_point::max(), std::chrono::seconds(60));
  EXPECT_EQ(result.failure, "");
  EXPECT_GT(result.steps, kShortWalkSteps / 2) << "most steps can be taken";
  std::cout << name << ": " << result.steps << " steps in " << Seconds(std::chrono::steady_clock::now() - start)
            << std::endl;
}

template <typename Walk>
void ExpectEachFaultFoundAsTheModelSays(const WalkRunner<Walk>& runner) {
  for (const FoundFault& fault : FoundFaults()) {
#ifdef Q_OS_WIN
    if (!fault.onWindows) continue;
#endif
    TempDir dir;
    const auto failure = runner.Replay(dir, fault.steps);
    EXPECT_FALSE(failure) << fault.name << " (" << fault.found << "): after step " << failure->step + 1 << ": "
                          << failure->difference;
  }
}

// Walks of 200 steps each, rests now and then, for WALK_SECONDS.
template <typename Walk>
void LongWalk(const WalkRunner<Walk>& runner, const std::string& name) {
  runner.RunFor(600, 200, 3, std::chrono::minutes(10), name);
}

}  // namespace testing_support
