// What one pixel of the picture shows: the word of the file that the redraw
// which last wrote the pixel drew there, and the text that tells it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "Frame.h"

namespace viewer {

struct DrawnWord {
  std::uint32_t position = 0;  // byte position of the word's low byte
  bool inside = false;         // both bytes inside the data; otherwise the fill was drawn

  friend bool operator==(const DrawnWord&, const DrawnWord&) = default;
};

// The word that RenderFrame with these values (a source's DrawnValues)
// writes at column x of row y (both 0 to 255), or nothing when it leaves
// that pixel alone: a column at or past the row width, or a width of 0 or
// less.
constexpr std::optional<DrawnWord> WordDrawnAt(int x, int y, const FrameValues& values) {
  if (x < 0 || y < 0 || x >= kFrameSize || y >= kFrameSize || x >= values.rowWidth) return std::nullopt;
  const std::uint32_t position = WordPosition(values, x, y);
  return DrawnWord{position, WordInside(position, values.size)};
}

// The 15-bit data word that ConvertWord turned into this pixel. Exact for
// every pixel the renderer writes, since ConvertWord drops only bit 15 and
// always leaves bit 5 of the pixel clear.
constexpr std::uint16_t WordOfPixel(std::uint16_t pixel) {
  const unsigned red = pixel >> 11;
  const unsigned green = (pixel >> 6) & 0x1Fu;
  const unsigned blue = pixel & 0x1Fu;
  return static_cast<std::uint16_t>(red | (green << 5) | (blue << 10));
}

// Which redraw last wrote each column of the picture. A redraw writes
// columns 0 to min(rowWidth, 256) - 1 of every row and leaves the rest as
// they were, so each column remembers the values of its own last redraw.
class DrawnColumns {
 public:
  // Notes a redraw that has written the frame; at most 256 small writes.
  void Record(const FrameSource& drawn);

  // The word the picture shows at x, y, or nothing when no redraw has
  // written that pixel yet.
  std::optional<DrawnWord> WordShownAt(int x, int y) const;

 private:
  std::array<FrameValues, kFrameSize> columns_{};
  int written_ = 0;  // columns 0 to written_ - 1 have been written at least once
};

// What the tooltip and the screen reader say of a pixel that shows pixel:
// "0x0001A2C4: colour 0x7FFF (red 31, green 31, blue 31)", or
// "0x00040000: past the end of the data" where the fill was drawn, or
// kNotDrawnText.
std::string PixelReadoutText(const std::optional<DrawnWord>& word, std::uint16_t pixel);

inline constexpr const char* kNotDrawnText = "Not drawn yet";

}  // namespace viewer
