#include "Frame.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "Vectorise.h"

namespace viewer {

namespace {

// ConvertWord in a form that costs one operation fewer on vectors: the
// doubled word holds green in its place and blue at the top, where a shift
// right brings it down and drops bit 15 on the way. Every step stays in 16
// bits, so the compiler keeps sixteen-bit lanes.
constexpr std::uint16_t ConvertWordQuickly(std::uint16_t word) {
  const auto twice = static_cast<std::uint16_t>(word << 1);
  return static_cast<std::uint16_t>((word << 11) | (twice & 0x07C0) | (twice >> 11));
}

inline std::uint16_t ReadWord(const std::uint8_t* source) {
  std::uint16_t word;
  std::memcpy(&word, source, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    word = static_cast<std::uint16_t>((word >> 8) | (word << 8));
  }
  return word;
}

}  // namespace

std::string OffsetLabel(std::uint32_t offset) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(offset));
  return text;
}

// The one loop of the frame, vectorised by the compiler, and compiled for
// AVX2 beside the baseline as the display conversion is (Vectorise.h).
VIEWER_VECTORISED(void, RenderFrame, (const FrameSource& source, FrameRows& rows), (source, rows)) {
  const FrameValues values = source.DrawnValues();
  if (values.rowWidth <= 0) return;

  const int columns = std::min<std::int32_t>(values.rowWidth, kFrameSize);
  const std::uint32_t size = values.size;

  for (int y = 0; y < kFrameSize; ++y) {
    std::uint16_t* pixels = rows.Row(y).data();
    // A row spans at most 512 bytes, so it splits into a few runs that are
    // each wholly inside or wholly outside the data; the bounds test is made
    // once a run, not once a word.
    for (int x = 0; x < columns;) {
      const std::uint32_t position = WordPosition(values, x, y);
      const std::uint32_t left = static_cast<std::uint32_t>(columns - x);
      std::uint32_t run;
      if (WordInside(position, size)) {
        const std::uint32_t lastWord = size - 2;  // the last start of a whole word
        run = std::min(left, (lastWord - position) / 2 + 1);
        const std::uint8_t* words = source.data + position;
        std::uint16_t* converted = pixels + x;
        for (std::uint32_t i = 0; i < run; ++i) converted[i] = ConvertWordQuickly(ReadWord(words + 2 * i));
      } else {
        // Past the end: nothing is inside until the position wraps past 2^32.
        const std::uint64_t untilWrap = ((std::uint64_t{1} << 32) - position + 1) / 2;
        run = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, untilWrap));
        std::fill_n(pixels + x, run, kFillPixel);
      }
      x += static_cast<int>(run);
    }
  }
}

}  // namespace viewer
