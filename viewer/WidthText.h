// How the width field's text is read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace viewer {

// Reads a row width: leading spaces, then either an optional sign and
// decimal digits within the 32-bit signed range, or one of the prefixes
// "$", "x", "X", "0x", "0X" and hex digits that fit 32 bits (taken as two's
// complement). Nothing may follow the digits. Anything else gives nothing.
std::optional<std::int32_t> ParseWidthText(std::string_view text);

}  // namespace viewer
