// Any data, size, offset, row width and fine shift: the frame must match
// the word-by-word model, and nothing may be read or written outside the data and the frame
// (the sanitizers and the frame's guard rows watch that).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FrameCheck.h"
#include "FuzzInput.h"

namespace {

std::int32_t PickWidth(FuzzInput& in) {
  constexpr std::int32_t kWidths[] = {0, -1, 1, 2, 128, 240, 255, 256, 257, 100000,
                                      INT32_MAX, INT32_MIN, INT32_MAX - 255, -256};
  const auto choice = in.Take<std::uint8_t>();
  const auto raw = in.Take<std::int32_t>();
  return choice < sizeof kWidths / sizeof kWidths[0] ? kWidths[choice] : raw;
}

std::uint32_t PickOffset(FuzzInput& in, std::uint32_t size) {
  const auto choice = in.Take<std::uint8_t>() % 4;
  const auto raw = in.Take<std::uint32_t>();
  switch (choice) {
    case 0: return raw;
    case 1: return size - (raw & 0x3FF);        // around the end of the data
    case 2: return 0u - (raw & 0x3FF);          // just below 2^32
    default: return raw & 0x3FF;                // near the start
  }
}

// The block is as large as the input allows, or larger than one frame.
std::vector<std::uint8_t> PickData(FuzzInput& in) {
  const auto choice = in.Take<std::uint8_t>() % 4;
  std::vector<std::uint8_t> data(in.rest(), in.rest() + in.restSize());
  if (choice == 0) data.clear();
  if (choice == 1 && !data.empty() && data.size() % 2 == 0) data.pop_back();  // odd
  if (choice == 2) data.resize(0x28000 + data.size() % 512, 0x3C);  // past one frame
  return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t length) {
  FuzzInput in(bytes, length);
  const std::int32_t width = PickWidth(in);
  const auto fineShift = static_cast<std::int32_t>(in.Take<std::uint16_t>() % 257);
  const auto startPick = in.Take<std::uint64_t>();
  FuzzInput offsetIn(reinterpret_cast<const std::uint8_t*>(&startPick), sizeof startPick);
  const std::vector<std::uint8_t> data = PickData(in);
  // Exactly data.size() bytes on the heap, so a read past them is caught.
  std::uint8_t* block = data.empty() ? nullptr : static_cast<std::uint8_t*>(std::malloc(data.size()));
  if (block) std::copy(data.begin(), data.end(), block);
  const auto size = static_cast<std::uint32_t>(data.size());

  const viewer::FrameSource source{block, {size, PickOffset(offsetIn, size), width, fineShift}};
  CheckFrame(source);
  std::free(block);
  return 0;
}
