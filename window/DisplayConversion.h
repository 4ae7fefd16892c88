// Turning 5-6-5 pixels into the 32-bit pixels the screen is painted from.
#pragma once

#include <cstdint>

// Each field is widened by repeating its top bits in the new low bits, so
// 0 stays 0 and a full field becomes 255; the result is the same as Qt's
// own conversion of a Format_RGB16 image to Format_RGB32.
constexpr std::uint32_t Rgb16ToRgb32(std::uint16_t pixel) {
  // Written as two 16-bit halves, green and blue below, alpha and red
  // above, so that the compiler can work on sixteen pixels at a time.
  const auto low = static_cast<std::uint16_t>(
      ((pixel << 3) & 0x00F8) | ((pixel >> 2) & 0x0007) |   // blue
      ((pixel << 5) & 0xFC00) | ((pixel >> 1) & 0x0300));   // green
  const auto high = static_cast<std::uint16_t>(
      0xFF00 | ((pixel >> 8) & 0x00F8) | (pixel >> 13));     // alpha, red
  return std::uint32_t{high} << 16 | low;
}

void ConvertRgb16ToRgb32(const std::uint16_t* source, std::uint32_t* target, int count);
