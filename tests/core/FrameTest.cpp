#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "Frame.h"
#include "FrameCopies.h"
#include "PlainFrame.h"

using testing_support::GuardedFrame;
using viewer::FrameCopy;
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

// The fixtures the frames are drawn from.
std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// Draws the frame as the viewer does, or through one copy of the loop.
struct Drawing {
  const char* name;
  std::optional<FrameCopy> copy;  // none: RenderFrame's own pick

  void Draw(const FrameSource& source, GuardedFrame& frame) const {
    if (copy) {
      viewer::RenderFrameWith(*copy, source, frame);
    } else {
      viewer::RenderFrame(source, frame);
    }
  }
  bool Runs() const { return !copy || viewer::CanRun(*copy); }
};

const Drawing kDrawings[] = {{"RenderFrame", std::nullopt},
                             {"portable", FrameCopy::kPortable},
                             {"AVX2", FrameCopy::kAvx2},
                             {"AVX512_256", FrameCopy::kAvx512Narrow},
                             {"AVX512", FrameCopy::kAvx512}};

// Draws over a frame of background and compares every pixel with the
// word-by-word model drawn over the same; the guards must stay untouched.
::testing::AssertionResult DrawsLikeModel(const Drawing& drawing, const FrameSource& source,
                                          std::uint16_t background = viewer::kWhitePixel) {
  GuardedFrame frame(background);
  drawing.Draw(source, frame);
  const std::string difference = testing_support::DifferenceFromModel(source, frame, background);
  if (difference.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << difference;
}

class DrawingTest : public ::testing::TestWithParam<Drawing> {
 protected:
  void SetUp() override {
    if (!GetParam().Runs()) GTEST_SKIP() << "this build or processor has no " << GetParam().name << " copy";
  }
};

void PrintTo(const Drawing& d, std::ostream* out) { *out << d.name; }
std::string DrawingName(const ::testing::TestParamInfo<Drawing>& info) { return info.param.name; }

struct FrameCase {
  const char* name;
  std::size_t dataSize;  // 0: no data at all
  std::uint32_t offset;
  std::int32_t rowWidth;
  std::int32_t fineShift;
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

class RenderFrameTest : public ::testing::TestWithParam<std::tuple<Drawing, FrameCase>> {
 protected:
  void SetUp() override {
    const Drawing& drawing = std::get<0>(GetParam());
    if (!drawing.Runs()) GTEST_SKIP() << "this build or processor has no " << drawing.name << " copy";
  }
};

// Every case is drawn over a white frame by the viewer and by each copy of
// the loop, and compared, pixel by pixel, with the word-by-word model.
TEST_P(RenderFrameTest, MatchesWordByWordModel) {
  const auto& [drawing, c] = GetParam();
  const auto bytes = RandomBytes(c.dataSize, 7);
  const FrameSource source{c.dataSize ? bytes.data() : nullptr,
                           static_cast<std::uint32_t>(c.dataSize), c.offset, c.rowWidth,
                           c.fineShift};
  EXPECT_TRUE(DrawsLikeModel(drawing, source));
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

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderFrameTest,
    ::testing::Combine(::testing::ValuesIn(kDrawings), ::testing::ValuesIn(kFrameCases)),
    [](const auto& test) {
      return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name;
    });

// Every 16-bit word, through each copy: pixel (x, y) holds word y * 256 + x.
TEST_P(DrawingTest, ConvertsEveryWord) {
  std::vector<std::uint8_t> bytes(2 * 0x10000);
  for (std::size_t word = 0; word < 0x10000; ++word) {
    bytes[2 * word] = static_cast<std::uint8_t>(word);
    bytes[2 * word + 1] = static_cast<std::uint8_t>(word >> 8);
  }
  GuardedFrame frame;
  GetParam().Draw({bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0, 256, 0}, frame);
  for (int y = 0; y < kFrameSize; ++y) {
    for (int x = 0; x < kFrameSize; ++x) {
      const auto word = static_cast<std::uint16_t>(y * kFrameSize + x);
      ASSERT_EQ(frame.At(x, y), viewer::ConvertWord(word)) << std::hex << "word 0x" << word;
    }
  }
}

// Vector code converts a run in whole vectors and a last one that overlaps
// them, forward or backward: every length, from every byte of a cache line,
// in rows that start at every 2-byte position of a line (the frame's stride
// is odd), with the source on either side of the pixels in the low address
// bits, must give the model's frame.
TEST_P(DrawingTest, MatchesModelAtEveryAlignmentAndRunLength) {
  // From a page boundary, so the two halves of a page are known apart.
  constexpr std::size_t kPage = 4096;
  const auto bytes = RandomBytes(0x40000 + kPage, 11);
  const auto skip = (kPage - reinterpret_cast<std::uintptr_t>(bytes.data()) % kPage) % kPage;
  std::vector<std::int32_t> widths;
  for (std::int32_t w = 1; w <= 70; ++w) widths.push_back(w);
  for (std::int32_t w : {127, 128, 129, 239, 240, 241, 255, 256, 257, 600}) widths.push_back(w);
  for (std::uint32_t offset : {0u, 1u, 2u, 3u, 62u, 63u, 2048u, 2049u, 2050u, 2110u}) {
    for (std::int32_t width : widths) {
      const FrameSource source{bytes.data() + skip, 0x40000, offset, width, 0};
      ASSERT_TRUE(DrawsLikeModel(GetParam(), source, 0x1234)) << "offset " << offset << ", width " << width;
    }
  }
}

// A run that ends at the end of the data, at every length up to a row and
// beyond, with the last byte alone or not: the block is exactly that large,
// so the sanitizers catch any read past it.
TEST_P(DrawingTest, RunsEndingAtTheEndOfTheData) {
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 100; ++n) lengths.push_back(n);
  for (std::size_t n : {127, 128, 129, 191, 192, 193, 255, 256, 257, 300}) lengths.push_back(n);
  for (std::uint32_t offset : {0u, 3u, 34u}) {
    for (std::size_t words : lengths) {
      for (std::size_t lone : {0, 1}) {
        const auto bytes = RandomBytes(offset + 2 * words + lone, static_cast<unsigned>(words));
        const FrameSource source{bytes.data(), static_cast<std::uint32_t>(bytes.size()), offset, 256, 0};
        ASSERT_TRUE(DrawsLikeModel(GetParam(), source))
            << "offset " << offset << ", " << words << " words" << (lone ? " and a byte" : "");
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Copies, DrawingTest, ::testing::ValuesIn(kDrawings), DrawingName);

TEST(FrameCopies, TheBestIsOneThatRunsAndOthersAreRefused) {
  EXPECT_TRUE(viewer::CanRun(viewer::BestFrameCopy())) << viewer::NameOf(viewer::BestFrameCopy());
  EXPECT_TRUE(viewer::CanRun(FrameCopy::kPortable));
  for (FrameCopy copy : {FrameCopy::kAvx2, FrameCopy::kAvx512Narrow, FrameCopy::kAvx512}) {
    if (viewer::CanRun(copy)) continue;
    GuardedFrame frame;
    EXPECT_THROW(viewer::RenderFrameWith(copy, {nullptr, 0, 0, 240, 0}, frame), std::invalid_argument);
    EXPECT_TRUE(frame.rowsAsked.empty());
  }
}

TEST(RenderFrame, InitialStateDrawsFillAndLeavesColumnsPastWidthWhite) {
  GuardedFrame frame;
  viewer::RenderFrame({nullptr, 0, 0, 240, 0}, frame);
  for (int y = 0; y < kFrameSize; ++y) {
    for (int x = 0; x < kFrameSize; ++x) {
      ASSERT_EQ(frame.At(x, y), x < 240 ? 0xFFDF : 0xFFFF) << x << "," << y;
    }
  }
}

TEST(RenderFrame, ZeroBytesDrawBlack) {
  const std::vector<std::uint8_t> zeros(0x40000, 0);
  GuardedFrame frame;
  viewer::RenderFrame({zeros.data(), 0x40000, 0, 256, 0}, frame);
  for (int y = 0; y < kFrameSize; ++y) {
    for (int x = 0; x < kFrameSize; ++x) ASSERT_EQ(frame.At(x, y), 0x0000);
  }
}

TEST(RenderFrame, ReadsWordsLittleEndianFromTheShiftedStart) {
  std::vector<std::uint8_t> bytes(0x40000, 0);
  bytes[6] = 0x1F;  // fine shift 3 starts at byte 6: red
  bytes[8] = 0x00;
  bytes[9] = 0x7C;  // then blue
  GuardedFrame frame;
  viewer::RenderFrame({bytes.data(), 0x40000, 0, 240, 3}, frame);
  EXPECT_EQ(frame.At(0, 0), 0xF800);
  EXPECT_EQ(frame.At(1, 0), 0x001F);
}

TEST(RenderFrame, RowsFollowEachOtherWithStrideOfRowWidth) {
  std::vector<std::uint8_t> bytes(0x40000, 0);
  bytes[256] = 0x1F;  // with 128 words a row, row 1 begins at byte 256
  GuardedFrame frame;
  viewer::RenderFrame({bytes.data(), 0x40000, 0, 128, 0}, frame);
  EXPECT_EQ(frame.At(0, 1), 0xF800);
  EXPECT_EQ(frame.At(127, 0), 0x0000);
  EXPECT_EQ(frame.At(128, 0), 0xFFFF);  // not drawn
}

TEST(RenderFrame, WordStraddlingTheEndIsFill) {
  std::vector<std::uint8_t> bytes(5, 0);  // words at 0 and 2; byte 4 is alone
  GuardedFrame frame;
  viewer::RenderFrame({bytes.data(), 5, 0, 4, 0}, frame);
  EXPECT_EQ(frame.At(0, 0), 0x0000);
  EXPECT_EQ(frame.At(1, 0), 0x0000);
  EXPECT_EQ(frame.At(2, 0), 0xFFDF);
  EXPECT_EQ(frame.At(3, 0), 0xFFDF);
}

TEST(RenderFrame, PositionWrapsPastTwoToTheThirtyTwoIntoTheBlock) {
  std::vector<std::uint8_t> bytes(0x40000, 0);
  GuardedFrame frame;
  // 0xFFFFFFF0 leaves 8 words before the wrap; the ninth is the block's first.
  viewer::RenderFrame({bytes.data(), 0x40000, 0xFFFFFFF0u, 240, 0}, frame);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(frame.At(x, 0), 0xFFDF) << x;
  EXPECT_EQ(frame.At(8, 0), 0x0000);
}

TEST(RenderFrame, WordAtTopOfAddressSpaceDoesNotWrapIntoBlock) {
  // The word at 0xFFFFFFFF would take its high byte from position 0 if the
  // bounds test wrapped; it must be fill.
  std::vector<std::uint8_t> bytes(0x40000, 0);
  GuardedFrame frame;
  viewer::RenderFrame({bytes.data(), 0x40000, 0xFFFFFFFFu, 2, 0}, frame);
  EXPECT_EQ(frame.At(0, 0), 0xFFDF);
  EXPECT_EQ(frame.At(1, 0), 0x0000);  // from byte 1 and 2 after the wrap
}

TEST(RenderFrame, NonPositiveWidthTouchesNoRow) {
  for (std::int32_t width : {0, -1, INT32_MIN}) {
    GuardedFrame frame(0x1234);
    viewer::RenderFrame({nullptr, 0, 0, width, 0}, frame);
    EXPECT_TRUE(frame.rowsAsked.empty()) << width;
    EXPECT_EQ(frame.At(0, 0), 0x1234);
  }
}

TEST(RenderFrame, AsksForEachRowOnceFromTheTop) {
  GuardedFrame frame;
  viewer::RenderFrame({nullptr, 0, 0, 300, 0}, frame);
  ASSERT_EQ(frame.rowsAsked.size(), 256u);
  for (int y = 0; y < kFrameSize; ++y) EXPECT_EQ(frame.rowsAsked[static_cast<std::size_t>(y)], y);
}

}  // namespace
