// Built optimised and without the fuzzer's coverage counters or the
// sanitizers (see CMakeLists.txt): the model and the comparison go over
// every pixel, and built like the rest they held the target to about a
// hundred inputs a second. The drawing itself, in the viewer's core, keeps
// the counters and the sanitizers.
#include "FrameCheck.h"

#include <cstdio>
#include <cstdlib>

#include "PlainFrame.h"

void CheckFrame(const viewer::FrameSource& source) {
  constexpr std::uint16_t kBackground = 0x1234;
  static testing_support::GuardedFrame frame(kBackground);  // one allocation for all inputs
  frame.Reset(kBackground);
  viewer::RenderFrame(source, frame);
  const std::string difference = testing_support::DifferenceFromModel(source, frame, kBackground);
  if (difference.empty()) return;
  std::fprintf(stderr, "frame loop: %s\n", difference.c_str());
  std::abort();
}
