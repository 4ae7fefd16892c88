// The picture computation: data words in, 256 x 256 pixels of 5-6-5 out.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace viewer {

inline constexpr int kFrameSize = 256;  // columns, and rows
inline constexpr std::uint16_t kWhitePixel = 0xFFFF;
// Stands for every word position that is not wholly inside the data.
inline constexpr std::uint16_t kFillWord = 0xFFFF;

// A data word holds red in bits 0-4, green in 5-9 and blue in 10-14; a pixel
// holds red in 11-15, green in 5-10 and blue in 0-4. Green's five bits go to
// the top of the six-bit field, so bit 5 of a pixel is always 0.
constexpr std::uint16_t ConvertWord(std::uint16_t word) {
  const unsigned red = word & 0x1Fu;
  const unsigned green = (word >> 5) & 0x1Fu;
  const unsigned blue = (word >> 10) & 0x1Fu;
  return static_cast<std::uint16_t>((red << 11) | (green << 6) | blue);
}

inline constexpr std::uint16_t kFillPixel = ConvertWord(kFillWord);

// "0x" and the offset as eight upper-case hex digits.
std::string OffsetLabel(std::uint32_t offset);

// Where a frame's words are taken from, without the bytes themselves.
struct FrameValues {
  std::uint32_t size = 0;      // bytes of data
  std::uint32_t offset = 0;    // coarse start, in bytes
  std::int32_t rowWidth = 0;   // data words per picture row
  std::int32_t fineShift = 0;  // further start shift, in words
};

// The byte position of the word drawn at column x of row y: the first row
// starts fineShift words past offset, each row rowWidth words after the one
// before, and every sum wraps modulo 2^32.
constexpr std::uint32_t WordPosition(const FrameValues& values, int x, int y) {
  const std::uint32_t stride = 2u * static_cast<std::uint32_t>(values.rowWidth);
  return values.offset + 2u * static_cast<std::uint32_t>(values.fineShift) +
         static_cast<std::uint32_t>(y) * stride + 2u * static_cast<std::uint32_t>(x);
}

// Whether both bytes of the word at position lie among size bytes of data;
// a word that is not wholly inside is drawn as the fill word.
constexpr bool WordInside(std::uint32_t position, std::uint32_t size) {
  return size >= 2 && position <= size - 2;
}

// Everything one frame is computed from.
struct FrameSource {
  const std::uint8_t* data = nullptr;  // may be null when size is 0
  FrameValues values;                  // values.size: bytes in data

  // The bytes that can be read: none without data.
  constexpr std::uint32_t ReadableSize() const { return data ? values.size : 0; }
  // The values as the frame is drawn from them: no data counts as no bytes.
  constexpr FrameValues DrawnValues() const {
    return {ReadableSize(), values.offset, values.rowWidth, values.fineShift};
  }
};

// Hands out the frame's rows one at a time, so the picture can be written
// straight into a bitmap's own pixel memory.
class FrameRows {
 public:
  virtual std::span<std::uint16_t, kFrameSize> Row(int y) = 0;

 protected:
  ~FrameRows() = default;
};

// Writes rows 0 to 255 from the top. Each row takes the next rowWidth words
// (the first 256 of them are drawn); columns past rowWidth are left as they
// were, and a rowWidth of 0 or less leaves every row untouched. All byte
// positions wrap modulo 2^32; a word is read only when both of its bytes lie
// inside the data, otherwise it is drawn as the fill word.
void RenderFrame(const FrameSource& source, FrameRows& rows);

}  // namespace viewer
