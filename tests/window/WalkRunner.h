// Seeded random walks of what a user does, each step taken on a window and
// on the model, the two compared after every step. A walk that goes wrong is
// cut down to the shortest run of steps that still goes wrong, each
// candidate replayed from a fresh window, and told in words with its seed.
//
// The walk itself is any class that starts a fresh window when made from a
// folder for its files, and offers Started(), Model(), Take(step) (false
// when the step cannot be taken in the window's state, and then nothing was
// done) and Difference() (empty when the window shows what the model says):
// the window on Qt's offscreen platform, or the built program on a display
// server.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "WalkSteps.h"

namespace testing_support {

struct WalkFailure {
  std::size_t step = 0;  // the index of the step after which the window differed
  std::string difference;
};

struct WalkResult {
  std::size_t steps = 0;  // steps taken
  std::string failure;    // the failure in words, with its seed and shrunk steps; empty when none
  std::chrono::steady_clock::time_point found;  // when the failure showed, before it was cut down
};

inline std::string Seconds(std::chrono::steady_clock::duration duration) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", std::chrono::duration<double>(duration).count());
  return text;
}

template <typename Walk>
class WalkRunner {
 public:
  using Make = std::function<std::unique_ptr<Walk>(const TempDir&)>;

  // again is the command that runs the walk again, told with a failure
  // followed by the seed ("make walk WALK_SEED=").
  WalkRunner(Make make, std::string again) : make_(std::move(make)), again_(std::move(again)) {}

  // Replays steps from a fresh window; the first difference, if any. The
  // steps that could be taken are noted in taken.
  std::optional<WalkFailure> Replay(const TempDir& dir, const std::vector<Step>& steps,
                                    std::vector<bool>* taken = nullptr) const {
    const std::unique_ptr<Walk> walk = make_(dir);
    if (!walk->Started()) return WalkFailure{0, "the window did not come up: " + walk->Difference()};
    if (taken) taken->assign(steps.size(), false);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (!walk->Take(steps[i])) continue;
      if (taken) (*taken)[i] = true;
      if (std::string difference = walk->Difference(); !difference.empty()) return WalkFailure{i, difference};
    }
    return std::nullopt;
  }

  // Cuts the steps down, by ever smaller runs of them, to a sequence after
  // whose last step the window still differs from the model, each candidate
  // replayed from a fresh window; stops cutting at the deadline. Runs of
  // one or two steps are tried at every place, so that a pair that only
  // goes together (Tab, then Shift+Tab) goes too.
  std::vector<Step> Shrink(const TempDir& dir, std::vector<Step> steps, WalkFailure& failure,
                           std::chrono::steady_clock::time_point deadline) const {
    steps.resize(failure.step + 1);
    const auto tryWithout = [&](std::size_t at, std::size_t count) {
      std::vector<Step> candidate = steps;
      candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(at),
                      candidate.begin() + static_cast<std::ptrdiff_t>(at + count));
      const std::optional<WalkFailure> found = Replay(dir, candidate);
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

  // One walk of up to count steps from seed, from a fresh window; stops
  // early at until. A failure is shrunk (for at most shrinkFor) and told.
  // Each step is made for the state the model is in after the last one.
  WalkResult Run(std::uint64_t seed, std::size_t count, int restsPerMille,
                 std::chrono::steady_clock::time_point until, std::chrono::seconds shrinkFor) const {
    TempDir dir;
    StepMaker maker(seed);
    std::vector<Step> steps;
    std::optional<WalkFailure> failure;
    WalkResult result;
    {
      const std::unique_ptr<Walk> walk = make_(dir);
      if (!walk->Started()) {
        return {0, "walk of seed " + std::to_string(seed) + ": the window did not come up: " + walk->Difference(),
                std::chrono::steady_clock::now()};
      }
      for (std::size_t i = 0; i < count && !failure && std::chrono::steady_clock::now() < until; ++i) {
        steps.push_back(maker.Next(walk->Model(), restsPerMille));
        if (!walk->Take(steps.back())) continue;
        ++result.steps;
        if (std::string difference = walk->Difference(); !difference.empty()) failure = WalkFailure{i, difference};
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
      for (std::size_t k = 0; k < steps.size(); ++k) told << "  " << k + 1 << ". " << Describe(steps[k]) << "\n";
      result.failure = told.str();
      return result;
    }
    WalkFailure shrunk = *replayed;
    const std::vector<Step> shortest = Shrink(dir, steps, shrunk, std::chrono::steady_clock::now() + shrinkFor);
    told << "the shortest sequence found that still fails (" << shortest.size() << " of " << steps.size()
         << " steps), from a fresh window:\n";
    for (std::size_t k = 0; k < shortest.size(); ++k) told << "  " << k + 1 << ". " << Describe(shortest[k]) << "\n";
    told << "after its last step: " << shrunk.difference << "\n"
         << "(again with: " << again_ << seed << ")\n";
    result.failure = told.str();
    return result;
  }

  // Walk after walk of up to stepsPerWalk steps, from WALK_SEED on (a new
  // seed each run unless given), for WALK_SECONDS (defaultSeconds unless
  // given): the first failure fails the test, or with WALK_GO_ON set each
  // failure does and the walks go on; at the end, what was walked.
  void RunFor(int defaultSeconds, std::size_t stepsPerWalk, int restsPerMille, std::chrono::seconds shrinkFor,
              const std::string& name) const {
    const QByteArray secondsText = qgetenv("WALK_SECONDS");
    const QByteArray seedText = qgetenv("WALK_SEED");
    const int seconds = secondsText.isEmpty() ? defaultSeconds : secondsText.toInt();
    const std::uint64_t firstSeed = seedText.isEmpty() ? std::random_device()() : seedText.toULongLong();
    std::cout << name << ": from seed " << firstSeed << " for " << seconds << " s" << std::endl;
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::seconds(seconds);
    const bool goOn = !qgetenv("WALK_GO_ON").isEmpty();
    std::size_t walks = 0, steps = 0, failures = 0;
    std::chrono::steady_clock::duration cutting{};
    std::uint64_t seed = firstSeed;
    // Walks that go on after a failure cut each one down for a minute at most.
    if (goOn) shrinkFor = std::min<std::chrono::seconds>(shrinkFor, std::chrono::seconds(60));
    for (; std::chrono::steady_clock::now() < until; ++seed, ++walks) {
      const WalkResult result = Run(seed, stepsPerWalk, restsPerMille, until, shrinkFor);
      steps += result.steps;
      if (!result.failure.empty()) {
        ++failures;
        cutting += std::chrono::steady_clock::now() - result.found;
        ADD_FAILURE() << name << ": " << result.failure << "found after " << walks << " walks and " << steps
                      << " steps in all, " << Seconds(result.found - start) << " into the walk; cut down in "
                      << Seconds(std::chrono::steady_clock::now() - result.found);
        if (!goOn) return;
      }
    }
    const auto took = std::chrono::steady_clock::now() - start - cutting;
    std::cout << name << ": " << walks << " walks from seed " << firstSeed << " to " << seed - 1 << ", " << steps
              << " steps in " << Seconds(took) << " of walking ("
              << static_cast<double>(steps) / std::chrono::duration<double>(took).count() << " a second), "
              << (failures ? std::to_string(failures) + " of them with a difference from the model"
                           : std::string("no difference from the model"))
              << std::endl;
  }

 private:
  Make make_;
  std::string again_;
};

}  // namespace testing_support
