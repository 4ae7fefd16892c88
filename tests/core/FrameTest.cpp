#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Frame.h"
#include "PlainFrame.h"
#include "TestBytes.h"

using testing_support::GuardedFrame;
using testing_support::RandomBytes;
using viewer::FrameSource;
using viewer::kFrameSize;

namespace {

struct ConversionCase {
  std::uint16_t word;
  std::uint16_t pixel;
};

class ConvertWordTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConvertWordTest, MapsFifteenBitColourToFiveSixFive) {
  EXPECT_EQ(viewer::ConvertWord(GetParam().word), GetParam().pixel)
      << std::hex << "word 0x" << GetParam().word;
}

INSTANTIATE_TEST_SUITE_P(Examples, ConvertWordTest,
                         ::testing::Values(ConversionCase{0x001F, 0xF800},  // red
                                           ConversionCase{0x03E0, 0x07C0},  // green
                                           ConversionCase{0x7C00, 0x001F},  // blue
                                           ConversionCase{0x0000, 0x0000},
                                           ConversionCase{0x8000, 0x0000},  // bit 15 ignored
                                           ConversionCase{0xFFFF, 0xFFDF},  // the fill word
                                           ConversionCase{0x7FFF, 0xFFDF},
                                           ConversionCase{0x0421, 0x0841}));  // lowest bit of each

TEST(ConvertWord, IgnoresBitFifteenAndNeverSetsBitFive) {
  for (unsigned w = 0; w < 0x8000; ++w) {
    const auto pixel = viewer::ConvertWord(static_cast<std::uint16_t>(w));
    ASSERT_EQ(pixel, viewer::ConvertWord(static_cast<std::uint16_t>(w | 0x8000))) << w;
    ASSERT_EQ(pixel & 0x0020, 0) << w;
  }
}

TEST(OffsetLabel, IsEightUpperCaseHexDigits) {
  EXPECT_EQ(viewer::OffsetLabel(0), "0x00000000");
  EXPECT_EQ(viewer::OffsetLabel(480), "0x000001E0");
  EXPECT_EQ(viewer::OffsetLabel(0xABCDEF12u), "0xABCDEF12");
  EXPECT_EQ(viewer::OffsetLabel(0xFFFFFFFEu), "0xFFFFFFFE");
}

// Draws over a frame of background and compares every pixel with the
// word-by-word model drawn over the same; the guards must stay untouched.
::testing::AssertionResult DrawsLikeModel(const FrameSource& source,
                                          std::uint16_t background = viewer::kWhitePixel) {
  GuardedFrame frame(background);
  viewer::RenderFrame(source, frame);
  const std::string difference = testing_support::DifferenceFromModel(source, frame, background);
  if (difference.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << difference;
}

struct FrameCase {
  const char* name;
  std::size_t dataSize;  // 0: no data at all
  std::uint32_t offset;
  std::int32_t rowWidth;
  std::int32_t fineShift;
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

class RenderFrameTest : public ::testing::TestWithParam<FrameCase> {};

// Every case is drawn over a white frame and compared, pixel by pixel,
// with the word-by-word model.
TEST_P(RenderFrameTest, MatchesWordByWordModel) {
  const FrameCase& c = GetParam();
  const auto bytes = RandomBytes(c.dataSize, 7);
  const FrameSource source{c.dataSize ? bytes.data() : nullptr,
                           {static_cast<std::uint32_t>(c.dataSize), c.offset, c.rowWidth, c.fineShift}};
  EXPECT_TRUE(DrawsLikeModel(source));
}

const FrameCase kFrameCases[] = {
    FrameCase{"no_data", 0, 0, 240, 0},
    FrameCase{"width_240_inside", 0x40000, 0, 240, 0},
    FrameCase{"width_256_inside", 0x40000, 0x100, 256, 0},
    FrameCase{"width_128", 0x40000, 0, 128, 0},
    FrameCase{"width_1", 0x40000, 0, 1, 0},
    FrameCase{"width_0", 0x40000, 0, 0, 0},
    FrameCase{"width_negative", 0x40000, 0, -5, 0},
    FrameCase{"fine_shift_3", 0x40000, 0, 240, 3},
    FrameCase{"fine_shift_256", 0x40000, 480, 240, 256},
    FrameCase{"odd_offset", 0x40000, 0x1235, 200, 0},
    FrameCase{"past_end_odd_size", 0x40001, 0x40001 - 0x8000 - 3, 256, 0},
    FrameCase{"past_end_even_size", 0x40000, 0x40000 - 0x8000, 240, 1},
    FrameCase{"start_beyond_data", 0x40000, 491520, 240, 0},
    FrameCase{"tiny_block", 3, 0, 240, 0},
    FrameCase{"one_byte", 1, 0, 240, 0},
    FrameCase{"offset_near_2_32", 0x40000, 0xFFFFFF00u, 240, 0},
    FrameCase{"offset_odd_near_2_32", 0x40000, 0xFFFFFFFFu, 240, 0},
    FrameCase{"negative_width_offset", 0x40000, 0xFFFFFFFEu, 16, 0},
    FrameCase{"width_257", 0x40000, 0, 257, 0},
    FrameCase{"width_100000", 0x40000, 0, 100000, 0},
    FrameCase{"width_max", 0x40000, 0, 0x7FFFFFFF, 5}};

INSTANTIATE_TEST_SUITE_P(Cases, RenderFrameTest, ::testing::ValuesIn(kFrameCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Every 16-bit word: pixel (x, y) holds word y * 256 + x.
TEST(RenderFrame, ConvertsEveryWord) {
  std::vector<std::uint8_t> bytes(2 * 0x10000);
  for (std::size_t word = 0; word < 0x10000; ++word) {
    bytes[2 * word] = static_cast<std::uint8_t>(word);
    bytes[2 * word + 1] = static_cast<std::uint8_t>(word >> 8);
  }
  GuardedFrame frame;
  viewer::RenderFrame({bytes.data(), {static_cast<std::uint32_t>(bytes.size()), 0, 256, 0}}, frame);
  for (int y = 0; y < kFrameSize; ++y) {
    for (int x = 0; x < kFrameSize; ++x) {
      const auto word = static_cast<std::uint16_t>(y * kFrameSize + x);
      ASSERT_EQ(frame.At(x, y), viewer::ConvertWord(word)) << std::hex << "word 0x" << word;
    }
  }
}

// The compiler's vector loop converts a run in whole vectors and what is
// left word by word: every length, from every byte of a cache line, in rows
// that start at every 2-byte position of a line (the frame's stride is
// odd), with the source at either half of a page, must give the model's
// frame.
TEST(RenderFrame, MatchesModelAtEveryAlignmentAndRunLength) {
  // From a page boundary, so the two halves of a page are known apart.
  constexpr std::size_t kPage = 4096;
  const auto bytes = RandomBytes(0x40000 + kPage, 11);
  const auto skip = (kPage - reinterpret_cast<std::uintptr_t>(bytes.data()) % kPage) % kPage;
  std::vector<std::int32_t> widths;
  for (std::int32_t w = 1; w <= 70; ++w) widths.push_back(w);
  for (std::int32_t w : {127, 128, 129, 239, 240, 241, 255, 256, 257, 600}) widths.push_back(w);
  for (std::uint32_t offset : {0u, 1u, 2u, 3u, 62u, 63u, 2048u, 2049u, 2050u, 2110u}) {
    for (std::int32_t width : widths) {
      const FrameSource source{bytes.data() + skip, {0x40000, offset, width, 0}};
      ASSERT_TRUE(DrawsLikeModel(source, 0x1234)) << "offset " << offset << ", width " << width;
    }
  }
}

// A run that ends at the end of the data, at every length up to a row and
// beyond, with the last byte alone or not: the block is exactly that large,
// so the sanitizers catch any read past it.
TEST(RenderFrame, RunsEndingAtTheEndOfTheData) {
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 100; ++n) lengths.push_back(n);
  for (std::size_t n : {127, 128, 129, 191, 192, 193, 255, 256, 257, 300}) lengths.push_back(n);
  for (std::uint32_t offset : {0u, 3u, 34u}) {
    for (std::size_t words : lengths) {
      for (std::size_t lone : {0, 1}) {
        const auto bytes = RandomBytes(offset + 2 * words + lone, static_cast<unsigned>(words));
        const FrameSource source{bytes.data(), {static_cast<std::uint32_t>(bytes.size()), offset, 256, 0}};
        ASSERT_TRUE(DrawsLikeModel(source))
            << "offset " << offset << ", " << words << " words" << (lone ? " and a byte" : "");
      }
    }
  }
}

TEST(RenderFrame, InitialStateDrawsFillAndLeavesColumnsPastWidthWhite) {
  GuardedFrame frame;
  viewer::RenderFrame({nullptr, {0, 0, 240, 0}}, frame);
  for (int y = 0; y < kFrameSize; ++y) {
    for (int x = 0; x < kFrameSize; ++x) {
      ASSERT_EQ(frame.At(x, y), x < 240 ? 0xFFDF : 0xFFFF) << x << "," << y;
    }
  }
}

TEST(RenderFrame, ZeroBytesDrawBlack) {
  const std::vector<std::uint8_t> zeros(0x40000, 0);
  GuardedFrame frame;
  viewer::RenderFrame({zeros.data(), {0x40000, 0, 256, 0}}, frame);
  for (int y = 0; y < kFrameSize; ++y) {
    for (int x = 0; x < kFrameSize; ++x) ASSERT_EQ(frame.At(x, y), 0x0000);
  }
}

// A block of zero bytes but for a few, drawn over a white frame, and what a
// few of its pixels must show.
struct ShownPixels {
  int x, y;
  std::uint16_t pixel;
  int count = 1;  // this many pixels from x on along the row
};

struct PixelCase {
  const char* name;
  std::size_t dataSize;
  std::vector<std::pair<std::size_t, std::uint8_t>> bytes;  // the bytes that are not 0
  std::uint32_t offset;
  std::int32_t rowWidth;
  std::int32_t fineShift;
  std::vector<ShownPixels> shown;
};

void PrintTo(const PixelCase& c, std::ostream* out) { *out << c.name; }

class RenderFramePixelTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(RenderFramePixelTest, ShowsTheWordsAtTheirPositions) {
  const PixelCase& c = GetParam();
  std::vector<std::uint8_t> bytes(c.dataSize, 0);
  for (const auto& [at, value] : c.bytes) bytes[at] = value;
  GuardedFrame frame;
  viewer::RenderFrame({bytes.data(), {static_cast<std::uint32_t>(c.dataSize), c.offset, c.rowWidth, c.fineShift}},
                      frame);
  for (const ShownPixels& run : c.shown) {
    for (int x = run.x; x < run.x + run.count; ++x) {
      EXPECT_EQ(frame.At(x, run.y), run.pixel) << "pixel " << x << "," << run.y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderFramePixelTest,
    ::testing::Values(
        // A fine shift of 3 starts at byte 6: red, then blue; words are
        // read little-endian.
        PixelCase{"little_endian_from_the_shifted_start", 0x40000, {{6, 0x1F}, {8, 0x00}, {9, 0x7C}},
                  0, 240, 3, {{0, 0, 0xF800}, {1, 0, 0x001F}}},
        // With 128 words a row, row 1 begins at byte 256.
        PixelCase{"rows_follow_with_a_stride_of_the_width", 0x40000, {{256, 0x1F}}, 0, 128, 0,
                  {{0, 1, 0xF800}, {127, 0, 0x0000}, {128, 0, 0xFFFF}}},  // 128: not drawn
        // Words at 0 and 2; byte 4 is alone.
        PixelCase{"word_straddling_the_end_is_fill", 5, {}, 0, 4, 0,
                  {{0, 0, 0x0000}, {1, 0, 0x0000}, {2, 0, 0xFFDF}, {3, 0, 0xFFDF}}},
        // 0xFFFFFFF0 leaves 8 words before the wrap; the ninth is the block's first.
        PixelCase{"position_wraps_past_2_32_into_the_block", 0x40000, {}, 0xFFFFFFF0u, 240, 0,
                  {{0, 0, 0xFFDF, 8}, {8, 0, 0x0000}}},
        // The word at 0xFFFFFFFF would take its high byte from position 0 if
        // the bounds test wrapped; it must be fill. The next is from bytes 1
        // and 2, after the wrap.
        PixelCase{"word_at_the_top_of_the_address_space_does_not_wrap", 0x40000, {}, 0xFFFFFFFFu, 2, 0,
                  {{0, 0, 0xFFDF}, {1, 0, 0x0000}}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(RenderFrame, NonPositiveWidthTouchesNoRow) {
  for (std::int32_t width : {0, -1, INT32_MIN}) {
    GuardedFrame frame(0x1234);
    viewer::RenderFrame({nullptr, {0, 0, width, 0}}, frame);
    EXPECT_TRUE(frame.rowsAsked.empty()) << width;
    EXPECT_EQ(frame.At(0, 0), 0x1234);
  }
}

TEST(RenderFrame, AsksForEachRowOnceFromTheTop) {
  GuardedFrame frame;
  viewer::RenderFrame({nullptr, {0, 0, 300, 0}}, frame);
  ASSERT_EQ(frame.rowsAsked.size(), 256u);
  for (int y = 0; y < kFrameSize; ++y) EXPECT_EQ(frame.rowsAsked[static_cast<std::size_t>(y)], y);
}

}  // namespace
