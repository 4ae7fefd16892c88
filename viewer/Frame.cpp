#include "Frame.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "FrameKernels.h"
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

VIEWER_INLINE_IN_KERNELS std::uint16_t ReadWord(const std::uint8_t* source) {
  std::uint16_t word;
  std::memcpy(&word, source, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    word = static_cast<std::uint16_t>((word >> 8) | (word << 8));
  }
  return word;
}

// Writes rows 0 to 255. Inlined into each kernel, so that the compiler
// vectorises the loop over a run's words for the kernel's instruction set.
VIEWER_INLINE_IN_KERNELS void DrawRows(const FrameSource& source, FrameRows& rows) {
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

void DrawRowsPortable(const FrameSource& source, FrameRows& rows) { DrawRows(source, rows); }

#if VIEWER_X86_KERNELS
VIEWER_TARGET("avx2") void DrawRowsAvx2(const FrameSource& source, FrameRows& rows) { DrawRows(source, rows); }
#endif

void DrawRowsWith([[maybe_unused]] FrameKernel kernel, const FrameSource& source, FrameRows& rows) {
#if VIEWER_X86_KERNELS
  if (kernel == FrameKernel::kAvx2) return DrawRowsAvx2(source, rows);
#endif
  DrawRowsPortable(source, rows);
}

}  // namespace

std::string OffsetLabel(std::uint32_t offset) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(offset));
  return text;
}

const char* NameOf(FrameKernel kernel) { return kernel == FrameKernel::kAvx2 ? "AVX2" : "portable"; }

bool CanRun(FrameKernel kernel) {
#if VIEWER_X86_KERNELS
  __builtin_cpu_init();  // may run before the runtime has set it up
  if (kernel == FrameKernel::kAvx2) return __builtin_cpu_supports("avx2");
#endif
  return kernel == FrameKernel::kPortable;
}

FrameKernel BestFrameKernel() {
  static const FrameKernel best = CanRun(FrameKernel::kAvx2) ? FrameKernel::kAvx2 : FrameKernel::kPortable;
  return best;
}

void RenderFrameWith(FrameKernel kernel, const FrameSource& source, FrameRows& rows) {
  if (!CanRun(kernel)) throw std::invalid_argument(std::string("this processor cannot run the ") +
                                                   NameOf(kernel) + " frame loop");
  DrawRowsWith(kernel, source, rows);
}

void RenderFrame(const FrameSource& source, FrameRows& rows) {
  DrawRowsWith(BestFrameKernel(), source, rows);
}

}  // namespace viewer
