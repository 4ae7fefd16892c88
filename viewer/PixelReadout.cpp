#include "PixelReadout.h"

#include <algorithm>
#include <cstdio>

namespace viewer {

void DrawnColumns::Record(const FrameSource& drawn) {
  const FrameValues values = drawn.DrawnValues();
  if (values.rowWidth <= 0) return;  // such a redraw writes no pixel
  const int columns = std::min<std::int32_t>(values.rowWidth, kFrameSize);
  std::fill_n(columns_.begin(), columns, values);
  written_ = std::max(written_, columns);
}

std::optional<DrawnWord> DrawnColumns::WordShownAt(int x, int y) const {
  if (x < 0 || x >= written_) return std::nullopt;
  return WordDrawnAt(x, y, columns_[static_cast<std::size_t>(x)]);
}

std::string PixelReadoutText(const std::optional<DrawnWord>& word, std::uint16_t pixel) {
  if (!word) return kNotDrawnText;
  const std::string position = OffsetLabel(word->position);
  if (!word->inside) return position + ": past the end of the data";
  const unsigned colour = WordOfPixel(pixel);
  char text[64];
  std::snprintf(text, sizeof text, ": colour 0x%04X (red %u, green %u, blue %u)", colour,
                colour & 0x1Fu, (colour >> 5) & 0x1Fu, (colour >> 10) & 0x1Fu);
  return position + text;
}

}  // namespace viewer
