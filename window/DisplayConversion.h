// Turning 5-6-5 pixels into the 32-bit pixels the screen is painted from.
#pragma once

#include <cstdint>

// Each field is widened by repeating its top bits in the new low bits, so
// 0 stays 0 and a full field becomes 255; the result is the same as Qt's
// own conversion of a Format_RGB16 image to Format_RGB32.
constexpr std::uint32_t Rgb16ToRgb32(std::uint16_t pixel) {
  const std::uint32_t red = pixel >> 11;
  const std::uint32_t green = (pixel >> 5) & 0x3Fu;
  const std::uint32_t blue = pixel & 0x1Fu;
  return 0xFF000000u | ((red << 3 | red >> 2) << 16) | ((green << 2 | green >> 4) << 8) |
         (blue << 3 | blue >> 2);
}

void ConvertRgb16ToRgb32(const std::uint16_t* source, std::uint32_t* target, int count);
