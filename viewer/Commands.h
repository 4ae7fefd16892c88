// The rules of the viewer's commands: the state it starts with, the coarse
// offset, and how the width field's text is read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace viewer {

inline constexpr std::uint32_t kInitialOffset = 0;
inline constexpr std::int32_t kInitialRowWidth = 240;

// position x rowWidth x 2 as a signed 32-bit product that wraps, kept as its
// unsigned bit pattern: a negative width gives an offset near 2^32.
constexpr std::uint32_t CoarseOffset(std::int32_t position, std::int32_t rowWidth) {
  const std::uint64_t product = static_cast<std::uint64_t>(static_cast<std::uint32_t>(position)) *
                                static_cast<std::uint32_t>(rowWidth) * 2u;
  return static_cast<std::uint32_t>(product);
}

// Reads a row width: leading spaces, then either an optional sign and
// decimal digits within the 32-bit signed range, or one of the prefixes
// "$", "x", "X", "0x", "0X" and hex digits that fit 32 bits (taken as two's
// complement). Nothing may follow the digits. Anything else gives nothing.
std::optional<std::int32_t> ParseWidthText(std::string_view text);

}  // namespace viewer
