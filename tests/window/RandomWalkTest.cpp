// The window driven through seeded random walks of what a user does and
// compared with the model after every step (WindowWalk.h). A walk that goes
// wrong is cut down to the shortest run of steps that still goes wrong,
// each candidate replayed from a fresh window, and told in words with its
// seed.
//
// ShortWalk runs a few walks from fixed seeds in every test run;
// LongRandomWalk (make walk) runs walk after walk for WALK_SECONDS (600 by
// default) from WALK_SEED (a new one each run unless given).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "WalkSteps.h"
#include "WindowWalk.h"

using namespace testing_support;

namespace {

struct Failure {
  std::size_t step = 0;  // the index of the step after which the window differed
  std::string difference;
};

// Replays steps from a fresh window; the first difference, if any. The
// steps that could not be taken are noted in taken.
std::optional<Failure> Replay(const TempDir& dir, const std::vector<Step>& steps,
                              std::vector<bool>* taken = nullptr) {
  WindowWalk walk(dir);
  if (!walk.Started()) return Failure{0, "the window did not become active"};
  if (taken) taken->assign(steps.size(), false);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (!walk.Take(steps[i])) continue;
    if (taken) (*taken)[i] = true;
    if (std::string difference = walk.Difference(); !difference.empty()) return Failure{i, difference};
  }
  return std::nullopt;
}

// Cuts the steps down, by ever smaller runs of them, to a sequence after
// whose last step the window still differs from the model, each candidate
// replayed from a fresh window; stops cutting at the deadline. Runs of one
// or two steps are tried at every place, so that a pair that only goes
// together (Tab, then Shift+Tab) goes too.
std::vector<Step> Shrink(const TempDir& dir, std::vector<Step> steps, Failure& failure,
                         std::chrono::steady_clock::time_point deadline) {
  steps.resize(failure.step + 1);
  const auto tryWithout = [&](std::size_t at, std::size_t count) {
    std::vector<Step> candidate = steps;
    candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(at),
                    candidate.begin() + static_cast<std::ptrdiff_t>(at + count));
    const std::optional<Failure> found = Replay(dir, candidate);
    if (!found) return false;
    candidate.resize(found->step + 1);
    steps = std::move(candidate);
    failure = *found;
    return true;
  };
  for (std::size_t chunk = std::max<std::size_t>(1, steps.size() / 2);; chunk /= 2) {
    for (bool cut = true; cut;) {
      cut = false;
      for (std::size_t at = 0; at + chunk <= steps.size() && std::chrono::steady_clock::now() < deadline;) {
        if (steps.size() > 1 && tryWithout(at, chunk)) {
          cut = true;
        } else {
          at += chunk > 2 ? chunk : 1;
        }
      }
    }
    if (chunk == 1 || std::chrono::steady_clock::now() >= deadline) break;
  }
  // Steps that the window's state made the replay pass over go too.
  std::vector<bool> taken;
  if (const auto found = Replay(dir, steps, &taken)) {
    std::vector<Step> kept;
    for (std::size_t i = 0; i <= found->step; ++i) {
      if (taken[i]) kept.push_back(steps[i]);
    }
    if (const auto again = Replay(dir, kept)) {
      kept.resize(again->step + 1);
      failure = *again;
      return kept;
    }
    failure = *found;
  }
  return steps;
}

struct WalkResult {
  std::size_t steps = 0;  // steps taken
  std::string failure;    // the failure in words, with its seed and shrunk steps; empty when none
  std::chrono::steady_clock::time_point found;  // when the failure showed, before it was cut down
};

// One walk of up to count steps from seed, from a fresh window; stops early
// at until. A failure is shrunk (for at most shrinkFor) and told.
WalkResult RunWalk(std::uint64_t seed, std::size_t count, int restsPerMille,
                   std::chrono::steady_clock::time_point until, std::chrono::seconds shrinkFor) {
  TempDir dir;
  StepMaker maker(seed);
  std::vector<Step> steps;
  std::optional<Failure> failure;
  WalkResult result;
  {
    WindowWalk walk(dir);
    if (!walk.Started()) return {0, "the window did not become active", std::chrono::steady_clock::now()};
    for (std::size_t i = 0; i < count && !failure && std::chrono::steady_clock::now() < until; ++i) {
      steps.push_back(maker.Next(walk.Model(), restsPerMille));
      if (!walk.Take(steps.back())) continue;
      ++result.steps;
      if (std::string difference = walk.Difference(); !difference.empty()) failure = Failure{i, difference};
    }
  }  // the window goes before any replay opens one of its own
  if (!failure) return result;
  result.found = std::chrono::steady_clock::now();

  std::ostringstream told;
  told << "walk of seed " << seed << ": after step " << failure->step + 1 << " ("
       << Describe(steps[failure->step]) << "): " << failure->difference << "\n";
  const auto replayed = Replay(dir, steps);
  if (!replayed) {
    told << "replayed from a fresh window, the same " << steps.size()
         << " steps showed no difference; they were:\n";
    for (std::size_t k = 0; k < steps.size(); ++k)
      told << "  " << k + 1 << ". " << Describe(steps[k]) << "\n";
    result.failure = told.str();
    return result;
  }
  Failure shrunk = *replayed;
  const std::vector<Step> shortest = Shrink(dir, steps, shrunk, std::chrono::steady_clock::now() + shrinkFor);
  told << "the shortest sequence found that still fails (" << shortest.size() << " of " << steps.size()
       << " steps), from a fresh window:\n";
  for (std::size_t k = 0; k < shortest.size(); ++k)
    told << "  " << k + 1 << ". " << Describe(shortest[k]) << "\n";
  told << "after its last step: " << shrunk.difference << "\n"
       << "(again with: make walk WALK_SEED=" << seed << ")\n";
  result.failure = told.str();
  return result;
}

std::string Seconds(std::chrono::steady_clock::duration duration) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", std::chrono::duration<double>(duration).count());
  return text;
}

constexpr std::size_t kShortSteps = 120;

class ShortWalk : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(ShortWalk, WindowShowsWhatTheModelSaysAfterEveryStep) {
  const WalkResult result = RunWalk(GetParam(), kShortSteps, GetParam() == 1 ? 20 : 0,
                                    std::chrono::steady_clock::time_point::max(), std::chrono::seconds(60));
  EXPECT_EQ(result.failure, "");
  EXPECT_GT(result.steps, kShortSteps / 2) << "most steps can be taken";
}

INSTANTIATE_TEST_SUITE_P(Seeds, ShortWalk, ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8));

// Walk after walk, from WALK_SEED on, for WALK_SECONDS.
TEST(LongRandomWalk, ForAsLongAsAsked) {
  const QByteArray secondsText = qgetenv("WALK_SECONDS");
  const QByteArray seedText = qgetenv("WALK_SEED");
  const int seconds = secondsText.isEmpty() ? 600 : secondsText.toInt();
  const std::uint64_t firstSeed = seedText.isEmpty() ? std::random_device()() : seedText.toULongLong();
  std::cout << "walk: from seed " << firstSeed << " for " << seconds << " s" << std::endl;
  const auto start = std::chrono::steady_clock::now();
  const auto until = start + std::chrono::seconds(seconds);
  std::size_t walks = 0, steps = 0;
  std::uint64_t seed = firstSeed;
  for (; std::chrono::steady_clock::now() < until; ++seed, ++walks) {
    const WalkResult result = RunWalk(seed, 400, 3, until, std::chrono::minutes(10));
    steps += result.steps;
    if (!result.failure.empty()) {
      ADD_FAILURE() << result.failure << "found after " << walks << " walks of no difference and " << steps
                    << " steps in all, " << Seconds(result.found - start) << " into the walk; cut down in "
                    << Seconds(std::chrono::steady_clock::now() - result.found);
      return;
    }
  }
  const auto took = std::chrono::steady_clock::now() - start;
  std::cout << "walk: " << walks << " walks from seed " << firstSeed << " to " << seed - 1 << ", " << steps
            << " steps in " << Seconds(took) << " ("
            << static_cast<int>(static_cast<double>(steps) / std::chrono::duration<double>(took).count())
            << " a second), no difference from the model" << std::endl;
}

}  // namespace
