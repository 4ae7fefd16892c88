// What the window must show after each thing a user does, worked out from
// the program's documented behaviour alone (the README's "Using it", "Good
// to know" and keyboard table): the view's state, both bars, the width
// field and the focus, the picture with the redraw that last wrote each of
// its columns, and the readout of a pixel. It calls none of the program's
// own rules; the frame is drawn by the word-by-word model beside it and the
// readout's text is ReadoutText's.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PlainFrame.h"
#include "ReadoutText.h"

namespace testing_support {

// The controls that take the keyboard focus, in the window's tab order.
enum class Control { OpenFile, Draw, CoarseBar, WidthField, FineBar };
inline constexpr int kFocusControls = 5;

// A scroll bar as its user sees it.
struct BarModel {
  int minimum = 0;
  int maximum = 0;
  int position = 0;
  int singleStep = 0;
  int pageStep = 0;

  // Moves to to, clamped into the range; true when the position changed,
  // which is the only time the bar raises its change.
  bool MoveTo(std::int64_t to) {
    const int clamped = static_cast<int>(std::clamp<std::int64_t>(to, minimum, maximum));
    if (clamped == position) return false;
    position = clamped;
    return true;
  }
};

// The keys a focused bar takes. Up and Left go one step toward the
// minimum, Down and Right one toward the maximum, on either bar; the page
// keys a page; Home and End to the ends.
enum class BarKey { Up, Down, Left, Right, PageUp, PageDown, Home, End };
inline constexpr int kBarKeys = 8;

// The parts of a bar a click can land on.
enum class BarPart { ArrowBack, ArrowOn, BesideBack, BesideOn };

// The width text as the field takes it: leading spaces (spaces only), then
// either a decimal number with an optional sign within the signed 32-bit
// range, or one of "$", "x", "X", "0x", "0X" and hex digits that fit 32
// bits, read as a two's-complement pattern. Nothing after the digits.
inline std::optional<std::int32_t> WidthOfText(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  text.remove_prefix(at);
  const auto digitValue = [](char c, int base) -> int {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value < base ? value : -1;
  };
  // All of digits in base, with no more than limit as their value.
  const auto number = [&](std::string_view digits, int base,
                          std::uint64_t limit) -> std::optional<std::uint64_t> {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
      const int digit = digitValue(c, base);
      if (digit < 0) return std::nullopt;
      value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
      if (value > limit) return std::nullopt;
    }
    return value;
  };
  for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (text.substr(0, prefix.size()) == prefix) {
      const auto bits = number(text.substr(prefix.size()), 16, 0xFFFFFFFFu);
      if (!bits) return std::nullopt;
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(*bits));
    }
  }
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const auto magnitude = number(text, 10, negative ? 2147483648u : 2147483647u);
  if (!magnitude) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(*magnitude)
                                            : static_cast<std::int64_t>(*magnitude));
}

class ViewerModel {
 public:
  static constexpr std::uint32_t kMinimumBlock = 0x40000;  // 256 KiB
  static constexpr int kColumns = 256;

  ViewerModel() { frame.fill(0xFFFF); }

  // The loaded block (the file, zeros after it up to 256 KiB), or null when
  // no data is loaded.
  std::shared_ptr<const std::vector<std::uint8_t>> block;
  std::uint32_t offset = 0;  // where the picture starts, in bytes
  std::int32_t rowWidth = 240;
  BarModel coarse{0, 65536, 0, 1, 256};
  BarModel fine{0, 256, 0, 2, 16};
  std::string widthText = "240";  // as typed, UTF-8
  Control focus = Control::OpenFile;
  std::string label = "Label1";
  Pixels frame;
  std::string offeredPath;  // what the Open dialog offers: the last path it accepted

  std::uint32_t BlockSize() const { return block ? static_cast<std::uint32_t>(block->size()) : 0u; }

  // The focus moves to next, by a press on it or by Tab; leaving the width
  // field for another control takes its width.
  void FocusOn(Control next) {
    if (focus == Control::WidthField && next != Control::WidthField) TakeWidth();
    focus = next;
  }
  void Tab(bool backwards) {
    const int step = backwards ? kFocusControls - 1 : 1;
    FocusOn(static_cast<Control>((static_cast<int>(focus) + step) % kFocusControls));
  }

  void MoveCoarse(std::int64_t to) {
    if (!coarse.MoveTo(to)) return;
    // The product wraps as 32-bit numbers do; its bit pattern is the offset.
    offset = static_cast<std::uint32_t>(std::int64_t{coarse.position} * rowWidth * 2);
    Redraw();
  }
  void MoveFine(std::int64_t to) {
    if (fine.MoveTo(to)) Redraw();
  }
  void Move(bool coarseBar, std::int64_t to) { coarseBar ? MoveCoarse(to) : MoveFine(to); }
  BarModel& Bar(bool coarseBar) { return coarseBar ? coarse : fine; }

  void Key(bool coarseBar, BarKey key) {
    const BarModel& bar = Bar(coarseBar);
    switch (key) {
      case BarKey::Up:
      case BarKey::Left:
        return Move(coarseBar, std::int64_t{bar.position} - bar.singleStep);
      case BarKey::Down:
      case BarKey::Right:
        return Move(coarseBar, std::int64_t{bar.position} + bar.singleStep);
      case BarKey::PageUp:
        return Move(coarseBar, std::int64_t{bar.position} - bar.pageStep);
      case BarKey::PageDown:
        return Move(coarseBar, std::int64_t{bar.position} + bar.pageStep);
      case BarKey::Home:
        return Move(coarseBar, bar.minimum);
      case BarKey::End:
        return Move(coarseBar, bar.maximum);
    }
  }
  // A click on a part: the press takes the focus first.
  void Click(bool coarseBar, BarPart part) {
    FocusOn(coarseBar ? Control::CoarseBar : Control::FineBar);
    const BarModel& bar = Bar(coarseBar);
    const int steps[] = {-bar.singleStep, bar.singleStep, -bar.pageStep, bar.pageStep};
    Move(coarseBar, std::int64_t{bar.position} + steps[static_cast<int>(part)]);
  }
  // notches of the wheel over a bar, away from the user when positive,
  // which moves toward the minimum: lines a notch, each a small change (but
  // no more than a page), or with Shift a whole page.
  void Wheel(bool coarseBar, int notches, bool shift, int lines) {
    const BarModel& bar = Bar(coarseBar);
    const int step = shift ? bar.pageStep : std::min(lines * bar.singleStep, bar.pageStep);
    Move(coarseBar, std::int64_t{bar.position} - std::int64_t{notches} * step);
  }

  void Draw() { Redraw(); }

  // Open drops the old data before its dialog is answered.
  void OpenCancelled() { block.reset(); }
  // A path the dialog accepted that cannot be opened: no data, and the bars
  // as they were.
  void OpenFailed(const std::string& path) {
    block.reset();
    offeredPath = path;
  }
  // A file read whole. The coarse bar's range is fitted to the block before
  // it is read: a position beyond the new end moves to it, and that move
  // redraws with no data.
  void Opened(const std::string& path, const std::vector<std::uint8_t>& file) {
    block.reset();
    offeredPath = path;
    const std::uint32_t size = FitCoarseRange(file.size());
    auto loaded = std::make_shared<std::vector<std::uint8_t>>(file);
    loaded->resize(size, 0);
    block = std::move(loaded);
  }
  // A file whose block cannot be had: the range is fitted to it, as above,
  // and then no data is loaded.
  void OpenOutOfMemory(const std::string& path, std::size_t fileSize) {
    block.reset();
    offeredPath = path;
    FitCoarseRange(fileSize);
  }

  // What the readout tells of pixel x, y: the word that the redraw which
  // last wrote its column drew there, or that nothing has been drawn there.
  std::string ReadoutAt(int x, int y) const {
    const auto& drawn = columns_[static_cast<std::size_t>(x)];
    if (!drawn) return "Not drawn yet";
    static const std::vector<std::uint8_t> kNoData;
    const std::uint32_t position =
        drawn->start + static_cast<std::uint32_t>(y) * 2u * static_cast<std::uint32_t>(drawn->rowWidth) +
        2u * static_cast<std::uint32_t>(x);
    return ReadoutOf(position, drawn->block ? *drawn->block : kNoData);
  }

 private:
  // The width text is taken when it reads as a width; otherwise nothing
  // changes, and the field keeps the text.
  // The block is the file's size but at least 256 KiB; each step of the
  // coarse bar is 256 bytes of it. Gives the block's size.
  std::uint32_t FitCoarseRange(std::size_t fileSize) {
    const auto size = std::max<std::uint32_t>(static_cast<std::uint32_t>(fileSize), kMinimumBlock);
    coarse.maximum = static_cast<int>(size / 256);
    MoveCoarse(coarse.position);
    return size;
  }

  void TakeWidth() {
    if (const auto width = WidthOfText(widthText)) rowWidth = *width;
  }

  void Redraw() {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(offset));
    label = text;
    const viewer::FrameSource source{block ? block->data() : nullptr,
                                     {BlockSize(), offset, rowWidth, fine.position}};
    DrawWordByWord(source, frame);
    // Columns from the row width on keep the redraw that wrote them before.
    const int written = std::clamp<std::int64_t>(rowWidth, 0, kColumns);
    const std::uint32_t start = offset + 2u * static_cast<std::uint32_t>(fine.position);
    for (int x = 0; x < written; ++x)
      columns_[static_cast<std::size_t>(x)] = ColumnDrawn{block, start, rowWidth};
  }

  struct ColumnDrawn {
    std::shared_ptr<const std::vector<std::uint8_t>> block;
    std::uint32_t start;  // byte position of row 0's first word
    std::int32_t rowWidth;
  };
  std::array<std::optional<ColumnDrawn>, kColumns> columns_;
};

}  // namespace testing_support
