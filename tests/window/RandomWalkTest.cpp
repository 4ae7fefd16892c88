// The window driven through seeded random walks of what a user does and
// compared with the model after every step (WindowWalk.h, run by
// WalkRunner.h). ShortWalk runs a few walks from fixed seeds in every test
// run; LongRandomWalk (make walk) runs walk after walk for WALK_SECONDS
// (600 by default) from WALK_SEED (a new one each run unless given).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "TempDir.h"
#include "WalkRunner.h"
#include "WindowWalk.h"

using namespace testing_support;

namespace {

const WalkRunner<WindowWalk>& Runner() {
  static const WalkRunner<WindowWalk> runner(
      [](const TempDir& dir) { return std::make_unique<WindowWalk>(dir); }, "make walk WALK_SEED=");
  return runner;
}

constexpr std::size_t kShortSteps = 120;

class ShortWalk : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(ShortWalk, WindowShowsWhatTheModelSaysAfterEveryStep) {
  const WalkResult result = Runner().Run(GetParam(), kShortSteps, GetParam() == 1 ? 20 : 0,
                                         std::chrono::steady_clock::time_point::max(), std::chrono::seconds(60));
  EXPECT_EQ(result.failure, "");
  EXPECT_GT(result.steps, kShortSteps / 2) << "most steps can be taken";
}

INSTANTIATE_TEST_SUITE_P(Seeds, ShortWalk, ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8));

// Walk after walk, from WALK_SEED on, for WALK_SECONDS.
TEST(LongRandomWalk, ForAsLongAsAsked) { Runner().RunFor(600, 400, 3, std::chrono::minutes(10), "walk"); }

}  // namespace
