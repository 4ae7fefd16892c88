// The view's state as the window keeps it: the values it starts with, and
// the coarse scroll bar's rule, by which the bar's range follows the block
// and its position, with the row width, gives the offset.
#pragma once

#include <cstdint>

namespace viewer {

inline constexpr std::uint32_t kInitialOffset = 0;
inline constexpr std::int32_t kInitialRowWidth = 240;

// One step of the coarse scroll bar is 256 bytes of the block.
constexpr std::int32_t CoarseMaximumFor(std::uint32_t blockSize) {
  return static_cast<std::int32_t>(blockSize >> 8);
}

// position x rowWidth x 2 as a signed 32-bit product that wraps, kept as its
// unsigned bit pattern: a negative width gives an offset near 2^32.
constexpr std::uint32_t CoarseOffset(std::int32_t position, std::int32_t rowWidth) {
  const std::uint64_t product = static_cast<std::uint64_t>(static_cast<std::uint32_t>(position)) *
                                static_cast<std::uint32_t>(rowWidth) * 2u;
  return static_cast<std::uint32_t>(product);
}

}  // namespace viewer
