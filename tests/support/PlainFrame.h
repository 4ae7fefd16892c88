// A frame to draw into for tests and fuzzing, with guard rows and columns
// around it that prove nothing is written outside, and a plain word-by-word
// model of the drawing to compare against.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Frame.h"

namespace testing_support {

class GuardedFrame : public viewer::FrameRows {
 public:
  static constexpr int kGuard = 8;
  static constexpr std::uint16_t kGuardPixel = 0x5A5A;
  // An odd number of pixels from one row to the next, so the rows start at
  // every 2-byte position within a cache line, as vector code must allow.
  static constexpr int kStride = viewer::kFrameSize + 2 * kGuard + 1;
  static constexpr int kRows = viewer::kFrameSize + 2 * kGuard;

  explicit GuardedFrame(std::uint16_t fill = viewer::kWhitePixel)
      : pixels_(static_cast<std::size_t>(kStride) * kRows, kGuardPixel) {
    for (int y = 0; y < viewer::kFrameSize; ++y) {
      for (int x = 0; x < viewer::kFrameSize; ++x) At(x, y) = fill;
    }
  }

  std::span<std::uint16_t, viewer::kFrameSize> Row(int y) override {
    rowsAsked.push_back(y);
    return std::span<std::uint16_t, viewer::kFrameSize>(&At(0, y), viewer::kFrameSize);
  }

  std::uint16_t& At(int x, int y) {
    return pixels_[static_cast<std::size_t>((y + kGuard) * kStride + x + kGuard)];
  }

  bool GuardsIntact() const {
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
      const int x = static_cast<int>(i % kStride) - kGuard;
      const int y = static_cast<int>(i / kStride) - kGuard;
      const bool inside = x >= 0 && x < viewer::kFrameSize && y >= 0 && y < viewer::kFrameSize;
      if (!inside && pixels_[i] != kGuardPixel) return false;
    }
    return true;
  }

  std::vector<int> rowsAsked;

 private:
  std::vector<std::uint16_t> pixels_;
};

using Pixels = std::array<std::uint16_t, viewer::kFrameSize * viewer::kFrameSize>;

// The drawing as plainly as it can be said: one word after another, each
// tested on its own, the position carried on from row to row.
inline void DrawWordByWord(const viewer::FrameSource& s, Pixels& frame) {
  std::uint32_t position = s.offset + 2u * static_cast<std::uint32_t>(s.fineShift);
  for (int y = 0; y < viewer::kFrameSize; ++y) {
    if (s.rowWidth < 1) continue;
    for (std::int64_t column = 0; column < s.rowWidth; ++column) {
      if (column == viewer::kFrameSize) {
        // The rest of the row's words are not drawn; skip over them at once.
        position += 2u * static_cast<std::uint32_t>(s.rowWidth - viewer::kFrameSize);
        break;
      }
      std::uint16_t word = viewer::kFillWord;
      if (s.data && position < s.size && std::uint64_t{position} + 1 < s.size) {
        word = static_cast<std::uint16_t>(s.data[position] | (s.data[position + 1] << 8));
      }
      frame[static_cast<std::size_t>(y * viewer::kFrameSize + column)] = viewer::ConvertWord(word);
      position += 2;
    }
  }
}

}  // namespace testing_support
