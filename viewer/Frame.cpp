#include "Frame.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "Vectorise.h"

namespace viewer {

namespace {

// Converting a run of words is the whole cost of a frame.
VIEWER_CLONES void ConvertRun(const std::uint8_t* source, std::uint16_t* pixels,
                              int count) {
  for (int i = 0; i < count; ++i) {
    std::uint16_t word;
    std::memcpy(&word, source + 2 * i, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
      word = static_cast<std::uint16_t>((word >> 8) | (word << 8));
    }
    pixels[i] = ConvertWord(word);
  }
}

}  // namespace

std::string OffsetLabel(std::uint32_t offset) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(offset));
  return text;
}

void RenderFrame(const FrameSource& source, FrameRows& rows) {
  if (source.rowWidth <= 0) return;

  const int columns = std::min<std::int32_t>(source.rowWidth, kFrameSize);
  const std::uint32_t size = source.data ? source.size : 0;
  const bool hasWord = size >= 2;
  const std::uint32_t lastWord = hasWord ? size - 2 : 0;  // last start of a whole word
  const std::uint32_t stride = 2u * static_cast<std::uint32_t>(source.rowWidth);
  std::uint32_t rowStart =
      source.offset + 2u * static_cast<std::uint32_t>(source.fineShift);

  for (int y = 0; y < kFrameSize; ++y, rowStart += stride) {
    std::uint16_t* pixels = rows.Row(y).data();
    // A row spans at most 512 bytes, so it splits into a few runs that are
    // each wholly inside or wholly outside the data; the bounds test is made
    // once a run, not once a word.
    for (int x = 0; x < columns;) {
      const std::uint32_t position = rowStart + 2u * static_cast<std::uint32_t>(x);
      const std::uint32_t left = static_cast<std::uint32_t>(columns - x);
      std::uint32_t run;
      if (hasWord && position <= lastWord) {
        run = std::min(left, (lastWord - position) / 2 + 1);
        ConvertRun(source.data + position, pixels + x, static_cast<int>(run));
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
