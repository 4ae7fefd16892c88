// A frame to draw into for tests and fuzzing, with guard rows and columns
// around it that prove nothing is written outside, and a plain word-by-word
// model of the drawing to compare against.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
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
      : pixels_(static_cast<std::size_t>(kStride) * kRows) {
    Reset(fill);
  }

  // As new: every pixel fill, the guards around, no row asked for yet.
  void Reset(std::uint16_t fill) {
    std::fill(pixels_.begin(), pixels_.end(), kGuardPixel);
    for (int y = 0; y < viewer::kFrameSize; ++y) std::fill_n(&At(0, y), viewer::kFrameSize, fill);
    rowsAsked.clear();
  }

  std::span<std::uint16_t, viewer::kFrameSize> Row(int y) override {
    rowsAsked.push_back(y);
    return std::span<std::uint16_t, viewer::kFrameSize>(&At(0, y), viewer::kFrameSize);
  }

  std::uint16_t& At(int x, int y) {
    return pixels_[static_cast<std::size_t>((y + kGuard) * kStride + x + kGuard)];
  }
  const std::uint16_t* RowData(int y) const {
    return &pixels_[static_cast<std::size_t>((y + kGuard) * kStride + kGuard)];
  }

  // Whether every pixel outside the frame still holds the guard: the rows
  // above and below, and between the end of one row and the next's start.
  bool GuardsIntact() const {
    const auto isGuard = [](std::uint16_t pixel) { return pixel == kGuardPixel; };
    const auto* first = RowData(0);
    const auto* last = RowData(viewer::kFrameSize - 1) + viewer::kFrameSize;
    if (!std::all_of(pixels_.data(), first, isGuard)) return false;
    if (!std::all_of(last, pixels_.data() + pixels_.size(), isGuard)) return false;
    for (int y = 0; y + 1 < viewer::kFrameSize; ++y) {
      if (!std::all_of(RowData(y) + viewer::kFrameSize, RowData(y + 1), isGuard)) return false;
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
inline void DrawWordByWord(const viewer::FrameSource& source, Pixels& frame) {
  const viewer::FrameValues& s = source.values;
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
      if (source.data && position < s.size && std::uint64_t{position} + 1 < s.size) {
        word = static_cast<std::uint16_t>(source.data[position] | (source.data[position + 1] << 8));
      }
      frame[static_cast<std::size_t>(y * viewer::kFrameSize + column)] = viewer::ConvertWord(word);
      position += 2;
    }
  }
}

// Draws nothing itself: compares a frame that was drawn over background with
// the model drawn over the same, and returns where they first differ, or ""
// when every pixel matches and the guards are intact.
inline std::string DifferenceFromModel(const viewer::FrameSource& source, const GuardedFrame& frame,
                                       std::uint16_t background) {
  Pixels expected;
  expected.fill(background);
  DrawWordByWord(source, expected);
  for (int y = 0; y < viewer::kFrameSize; ++y) {
    const std::uint16_t* row = frame.RowData(y);
    const std::uint16_t* want = expected.data() + y * viewer::kFrameSize;
    const auto [got, wanted] = std::mismatch(row, row + viewer::kFrameSize, want);
    if (got != row + viewer::kFrameSize) {
      char text[80];
      std::snprintf(text, sizeof text, "pixel %d,%d is 0x%04X, the model has 0x%04X",
                    static_cast<int>(got - row), y, *got, *wanted);
      return text;
    }
  }
  return frame.GuardsIntact() ? "" : "a guard pixel changed";
}

}  // namespace testing_support
