#include "Frame.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "FrameKernels.h"
#include "Vectorise.h"

namespace viewer {

namespace {

// ConvertWord in a form that costs one operation fewer on vectors: the
// doubled word holds green in its place and blue at the top, where a shift
// right brings it down and drops bit 15 on the way.
constexpr std::uint16_t ConvertWordQuickly(std::uint16_t word) {
  const auto twice = static_cast<std::uint16_t>(word << 1);
  return static_cast<std::uint16_t>((word << 11) | (twice & 0x07C0u) | (twice >> 11));
}

std::uint16_t ReadWord(const std::uint8_t* source) {
  std::uint16_t word;
  std::memcpy(&word, source, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    word = static_cast<std::uint16_t>((word >> 8) | (word << 8));
  }
  return word;
}

// A run of words, one at a time; the compiler vectorises it as the
// instruction set allows.
struct PlainRun {
  static VIEWER_INLINE_IN_KERNELS void Convert(const std::uint8_t* source, std::uint16_t* pixels,
                                              int count) {
    for (int i = 0; i < count; ++i) pixels[i] = ConvertWordQuickly(ReadWord(source + 2 * i));
  }
};

// Writes rows 0 to 255 with Run converting each stretch of words that lies
// inside the data. Inlined into each kernel, and Run with it, so that the
// kernel is chosen once a frame, not once a run.
template <class Run>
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
        Run::Convert(source.data + position, pixels + x, static_cast<int>(run));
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

void DrawRowsPortable(const FrameSource& source, FrameRows& rows) {
  DrawRows<PlainRun>(source, rows);
}

#if VIEWER_X86_KERNELS

// A run converted kWords at a time (x86 is little-endian, so the words need
// no swap), from and to any address; a last vector that overlaps the one
// before it writes the same pixels again. (A lambda or any function here
// that is not inlined would be compiled for the baseline, not for the kernel.)
//
// A load whose address matches a store still in flight in the low twelve
// bits is taken as depending on it, and waits. Going forward, each load
// runs a few vectors ahead of the stores before it, so when the pixels lie
// up to 256 bytes above the source in those bits nearly every load waits;
// going backward turns it around. Intel documents the wait for any overlap
// (and glibc's memmove copies backward for the same 256 bytes). A Zen 4
// waits from about 36 bytes apart on, where a frame took up to twice as
// long, and below 32 bytes going backward costs more than it saves, hence
// kFirstGap.
template <int kWords, int kFirstGap>
struct VectorRun {
  typedef std::uint16_t Words __attribute__((vector_size(2 * kWords)));

  static VIEWER_INLINE_IN_KERNELS void ConvertOne(const std::uint8_t* source, std::uint16_t* pixels) {
    Words word;
    std::memcpy(&word, source, sizeof word);
    // ConvertWordQuickly on every lane (GCC's vector types cannot be handed
    // to a template).
    const Words twice = word + word;
    const Words pixel = (word << 11) | (twice & 0x07C0) | (twice >> 11);
    std::memcpy(pixels, &pixel, sizeof pixel);
  }

  static bool ForwardWouldWait(const std::uint8_t* source, const std::uint16_t* pixels) {
    const auto apart =
        (reinterpret_cast<std::uintptr_t>(pixels) - reinterpret_cast<std::uintptr_t>(source)) % 4096;
    return apart >= kFirstGap && apart < 256;
  }

  static VIEWER_INLINE_IN_KERNELS void Convert(const std::uint8_t* source, std::uint16_t* pixels,
                                              int count) {
    if (count < kWords) {
      PlainRun::Convert(source, pixels, count);
      return;
    }
    if (ForwardWouldWait(source, pixels)) {
      int i = count - kWords;
#pragma GCC unroll 2
      for (; i >= 0; i -= kWords) ConvertOne(source + 2 * i, pixels + i);
      if (i > -kWords) ConvertOne(source, pixels);
    } else {
      int i = 0;
#pragma GCC unroll 2
      for (; i + kWords <= count; i += kWords) ConvertOne(source + 2 * i, pixels + i);
      if (i < count) ConvertOne(source + 2 * (count - kWords), pixels + count - kWords);
    }
  }
};

// For processors without AVX-512.
VIEWER_TARGET("avx2") void DrawRowsAvx2(const FrameSource& source, FrameRows& rows) {
  DrawRows<VectorRun<16, 1>>(source, rows);
}

// For Intel's processors with AVX-512: 256-bit vectors, which keep the
// clock, with its three-way logic operation, which saves one a vector.
// GCC would fill the runs past the data with 512-bit stores unless told;
// clang keeps to 256 bits by itself and does not know the option.
#ifdef __clang__
#define VIEWER_AVX512_AT_256 "avx512bw,avx512vl"
#else
#define VIEWER_AVX512_AT_256 "avx512bw,avx512vl,prefer-vector-width=256"
#endif
VIEWER_TARGET(VIEWER_AVX512_AT_256)
void DrawRowsAvx512Narrow(const FrameSource& source, FrameRows& rows) {
  DrawRows<VectorRun<16, 1>>(source, rows);
}

// For AMD's processors with AVX-512.
VIEWER_TARGET("avx512bw") void DrawRowsAvx512(const FrameSource& source, FrameRows& rows) {
  DrawRows<VectorRun<32, 32>>(source, rows);
}

// The plain loop, compiled by the compiler for each instruction set.
VIEWER_TARGET("avx2") void DrawRowsPlainAvx2(const FrameSource& source, FrameRows& rows) {
  DrawRows<PlainRun>(source, rows);
}
VIEWER_TARGET("avx512bw") void DrawRowsPlainAvx512(const FrameSource& source, FrameRows& rows) {
  DrawRows<PlainRun>(source, rows);
}

#endif

FrameKernel PickFrameKernel() {
  // 512-bit vectors halve the instructions. AMD's processors run them at
  // full clock. Intel's, Skylake-SP and its successors among them, lower the
  // clock for them, after a spell at reduced speed that outlasts a whole
  // frame, and stay slow for the painting that follows; there 256-bit
  // vectors are faster.
#if VIEWER_X86_KERNELS
  const bool amd = __builtin_cpu_is("amd");
  if (amd && CanRun(FrameKernel::kAvx512)) return FrameKernel::kAvx512;
  if (!amd && CanRun(FrameKernel::kAvx512Narrow)) return FrameKernel::kAvx512Narrow;
#endif
  return CanRun(FrameKernel::kAvx2) ? FrameKernel::kAvx2 : FrameKernel::kPortable;
}

void DrawRowsWith(FrameKernel kernel, const FrameSource& source, FrameRows& rows) {
  switch (kernel) {
#if VIEWER_X86_KERNELS
    case FrameKernel::kAvx2: return DrawRowsAvx2(source, rows);
    case FrameKernel::kAvx512Narrow: return DrawRowsAvx512Narrow(source, rows);
    case FrameKernel::kAvx512: return DrawRowsAvx512(source, rows);
    case FrameKernel::kPlainAvx2: return DrawRowsPlainAvx2(source, rows);
    case FrameKernel::kPlainAvx512: return DrawRowsPlainAvx512(source, rows);
#endif
    default: return DrawRowsPortable(source, rows);
  }
}

}  // namespace

std::string OffsetLabel(std::uint32_t offset) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(offset));
  return text;
}

const char* NameOf(FrameKernel kernel) {
  switch (kernel) {
    case FrameKernel::kPortable: return "portable";
    case FrameKernel::kAvx2: return "AVX2";
    case FrameKernel::kAvx512Narrow: return "AVX-512 at 256 bits";
    case FrameKernel::kAvx512: return "AVX-512";
    case FrameKernel::kPlainAvx2: return "plain AVX2";
    case FrameKernel::kPlainAvx512: return "plain AVX-512";
  }
  return "?";
}

bool CanRun(FrameKernel kernel) {
#if VIEWER_X86_KERNELS
  __builtin_cpu_init();  // may run before the runtime has set it up
  if (kernel == FrameKernel::kAvx2 || kernel == FrameKernel::kPlainAvx2) return __builtin_cpu_supports("avx2");
  if (kernel == FrameKernel::kPlainAvx512) return __builtin_cpu_supports("avx512bw");
  if (kernel == FrameKernel::kAvx512Narrow) {
    return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
  }
  if (kernel == FrameKernel::kAvx512) return __builtin_cpu_supports("avx512bw");
#endif
  return kernel == FrameKernel::kPortable;
}

FrameKernel BestFrameKernel() {
  static const FrameKernel best = PickFrameKernel();
  return best;
}

namespace {
std::optional<FrameKernel> chosen;
}

void UseFrameKernelForBench(std::optional<FrameKernel> kernel) { chosen = kernel; }

void RenderFrameWith(FrameKernel kernel, const FrameSource& source, FrameRows& rows) {
  if (!CanRun(kernel)) throw std::invalid_argument(std::string("this processor cannot run the ") +
                                                   NameOf(kernel) + " frame loop");
  DrawRowsWith(kernel, source, rows);
}

void RenderFrame(const FrameSource& source, FrameRows& rows) {
  DrawRowsWith(chosen.value_or(BestFrameKernel()), source, rows);
}

}  // namespace viewer
