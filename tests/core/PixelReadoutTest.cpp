#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Frame.h"
#include "PixelReadout.h"
#include "PlainFrame.h"

using testing_support::GuardedFrame;
using viewer::DrawnColumns;
using viewer::DrawnWord;
using viewer::FrameSource;
using viewer::kFrameSize;
using viewer::WordDrawnAt;

namespace {

// Bit 5 set: a pixel value the renderer never writes.
constexpr std::uint16_t kUntouched = 0x0020;

struct RandomFrame {
  std::vector<std::uint8_t> data;
  FrameSource source;
};

RandomFrame MakeRandomFrame(std::mt19937& random) {
  constexpr std::int32_t kWidths[] = {0, -1, 1, 2, 100, 128, 240, 255, 256, 257, 300,
                                      100000, INT32_MAX, INT32_MIN, -256};
  const auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  RandomFrame frame;
  // Sizes from none and one byte to more than a frame's worth, odd and even.
  const std::uint32_t sizes[] = {0, 1, 2, 3, 0x101, 0x4000 + pick(2), 0x20000 + pick(0x2000)};
  frame.data.resize(sizes[pick(7)]);
  for (auto& byte : frame.data) byte = static_cast<std::uint8_t>(random());
  const auto size = static_cast<std::uint32_t>(frame.data.size());

  const std::uint32_t raw = static_cast<std::uint32_t>(random());
  const std::uint32_t offsets[] = {raw, size - (raw & 0x3FF), 0u - (raw & 0x3FF), raw & 0x3FF};
  const std::int32_t width =
      pick(4) == 0 ? static_cast<std::int32_t>(random()) : kWidths[pick(std::size(kWidths))];
  frame.source = {frame.data.empty() ? nullptr : frame.data.data(),
                  {size, offsets[pick(4)], width, static_cast<std::int32_t>(pick(257))}};
  return frame;
}

// The rule is checked against what RenderFrame really writes, pixel by
// pixel, so the readout can never name a word other than the one drawn.
TEST(WordDrawnAt, NamesTheWordRenderFrameDrawsAtEveryPixel) {
  std::mt19937 random(20240917);
  for (int round = 0; round < 120; ++round) {
    const RandomFrame frame = MakeRandomFrame(random);
    const FrameSource& s = frame.source;
    GuardedFrame drawn(kUntouched);
    viewer::RenderFrame(s, drawn);
    for (int y = 0; y < kFrameSize; ++y) {
      for (int x = 0; x < kFrameSize; ++x) {
        const auto word = WordDrawnAt(x, y, s.DrawnValues());
        std::uint16_t expected = kUntouched;
        if (word && word->inside) {
          ASSERT_LE(std::uint64_t{word->position} + 2, frame.data.size());
          expected = viewer::ConvertWord(static_cast<std::uint16_t>(
              frame.data[word->position] | frame.data[word->position + 1] << 8));
        } else if (word) {
          expected = viewer::kFillPixel;
        }
        ASSERT_EQ(drawn.At(x, y), expected)
            << "pixel " << x << "," << y << " size " << s.values.size << " offset " << s.values.offset
            << " width " << s.values.rowWidth << " fine " << s.values.fineShift;
      }
    }
  }
}

struct PositionCase {
  const char* name;
  viewer::FrameValues values;
  int x, y;
  std::optional<DrawnWord> word;
};

void PrintTo(const PositionCase& c, std::ostream* out) { *out << c.name; }

class WordDrawnAtTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(WordDrawnAtTest, GivesThePositionAndWhetherItIsInside) {
  const PositionCase& c = GetParam();
  EXPECT_EQ(WordDrawnAt(c.x, c.y, c.values), c.word);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WordDrawnAtTest,
    ::testing::Values(
        // Row 1 of width 240 starts 480 bytes on; the fine shift adds 2 a word.
        PositionCase{"row_and_fine_shift", {0x40000, 0, 240, 3}, 5, 1, DrawnWord{480 + 6 + 10, true}},
        PositionCase{"past_width", {0x40000, 0, 240, 0}, 240, 0, std::nullopt},
        PositionCase{"zero_width", {0x40000, 0, 0, 0}, 0, 0, std::nullopt},
        PositionCase{"negative_width", {0x40000, 0, -3, 0}, 0, 5, std::nullopt},
        // A block of 0x40001 bytes: its last whole word starts at 0x3FFFF.
        PositionCase{"last_whole_word", {0x40001, 0x3FFFF, 256, 0}, 0, 0, DrawnWord{0x3FFFF, true}},
        PositionCase{"straddling_the_end", {0x40001, 0x40000, 256, 0}, 0, 0, DrawnWord{0x40000, false}},
        PositionCase{"no_data", {0, 0, 240, 0}, 0, 0, DrawnWord{0, false}},
        PositionCase{"top_of_address_space", {0x40000, 0xFFFFFFFFu, 2, 0}, 0, 0, DrawnWord{0xFFFFFFFFu, false}},
        PositionCase{"wrapped_into_the_block", {0x40000, 0xFFFFFFF0u, 240, 0}, 8, 0, DrawnWord{0, true}},
        // Only the first 256 words of a wider row are drawn, but each row
        // still starts rowWidth words after the one before.
        PositionCase{"width_above_256", {0x40000, 0, 1000, 0}, 255, 2, DrawnWord{4000 + 510, true}},
        PositionCase{"stride_wraps", {0x40000, 0, INT32_MAX, 0}, 0, 1, DrawnWord{0xFFFFFFFEu, false}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(WordOfPixel, UndoesTheConversionOfEveryWord) {
  for (unsigned word = 0; word < 0x10000; ++word) {
    const auto pixel = viewer::ConvertWord(static_cast<std::uint16_t>(word));
    ASSERT_EQ(viewer::WordOfPixel(pixel), word & 0x7FFF) << std::hex << word;
  }
}

TEST(DrawnColumns, EachColumnKeepsTheRedrawThatLastWroteIt) {
  DrawnColumns columns;
  EXPECT_EQ(columns.WordShownAt(0, 0), std::nullopt) << "nothing drawn yet";
  columns.Record({nullptr, {0x40000, 0, 240, 0}});  // no data: as RenderFrame, no bytes
  columns.Record({nullptr, {0, 480, 100, 0}});
  columns.Record({nullptr, {0, 0, 0, 0}});          // writes no pixel
  columns.Record({nullptr, {0, 0, -7, 0}});
  EXPECT_EQ(columns.WordShownAt(99, 1), (DrawnWord{480 + 200 + 198, false}));
  EXPECT_EQ(columns.WordShownAt(100, 1), (DrawnWord{1 * 480 + 200, false}));
  EXPECT_EQ(columns.WordShownAt(239, 0), (DrawnWord{478, false}));
  EXPECT_EQ(columns.WordShownAt(240, 0), std::nullopt);
  EXPECT_EQ(columns.WordShownAt(-1, 0), std::nullopt);

  const std::vector<std::uint8_t> data(0x40000);
  columns.Record({data.data(), {0x40000, 0, 300, 1}});
  EXPECT_EQ(columns.WordShownAt(255, 0), (DrawnWord{2 + 510, true}));
  EXPECT_EQ(columns.WordShownAt(100, 255), (DrawnWord{2 + 255 * 600 + 200, true}));
}

TEST(PixelReadoutText, TellsPositionAndColourOrWhyThereIsNone) {
  // Red 4, green 17, blue 20 is the word 0x5224, drawn as the pixel 0x2454.
  const std::uint16_t pixel = viewer::ConvertWord(0x5224);
  EXPECT_EQ(viewer::PixelReadoutText(DrawnWord{0x1A2C4, true}, pixel),
            "0x0001A2C4: colour 0x5224 (red 4, green 17, blue 20)");
  EXPECT_EQ(viewer::PixelReadoutText(DrawnWord{0xFFFFFFFEu, true}, 0xFFDF),
            "0xFFFFFFFE: colour 0x7FFF (red 31, green 31, blue 31)");
  EXPECT_EQ(viewer::PixelReadoutText(DrawnWord{0x40000, false}, 0xFFDF),
            "0x00040000: past the end of the data");
  EXPECT_EQ(viewer::PixelReadoutText(std::nullopt, 0xFFFF), "Not drawn yet");
}

}  // namespace
