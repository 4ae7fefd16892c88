// What the pixel readout must say of a word, worked out from the file's
// bytes themselves rather than through the program's own text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

// What the picture's description says while the readout tells no pixel.
inline constexpr const char* kPictureAsAWhole = "The file's words drawn as colours, row after row";

// The readout of the word at byte position of bytes (the whole block as
// loaded): its position and colour, or that it lies past the end.
inline std::string ReadoutOf(std::uint32_t position, const std::vector<std::uint8_t>& bytes) {
  char text[80];
  if (std::uint64_t{position} + 1 >= bytes.size()) {
    std::snprintf(text, sizeof text, "0x%08X: past the end of the data", static_cast<unsigned>(position));
    return text;
  }
  const unsigned word = (bytes[position] | bytes[position + 1u] << 8) & 0x7FFF;
  std::snprintf(text, sizeof text, "0x%08X: colour 0x%04X (red %u, green %u, blue %u)",
                static_cast<unsigned>(position), word, word & 31, word >> 5 & 31, word >> 10);
  return text;
}

}  // namespace testing_support
