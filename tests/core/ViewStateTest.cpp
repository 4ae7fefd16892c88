#include <gtest/gtest.h>

#include <cstdint>

#include "ViewState.h"

namespace {

struct OffsetCase {
  std::int32_t position;
  std::int32_t rowWidth;
  std::uint32_t offset;
};

class CoarseOffsetTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(CoarseOffsetTest, IsPositionTimesWidthTimesTwoWrapping) {
  EXPECT_EQ(viewer::CoarseOffset(GetParam().position, GetParam().rowWidth), GetParam().offset);
}

INSTANTIATE_TEST_SUITE_P(Cases, CoarseOffsetTest,
                         ::testing::Values(OffsetCase{0, 240, 0}, OffsetCase{1, 240, 480},
                                           OffsetCase{1, 128, 256},
                                           OffsetCase{1024, 240, 491520},
                                           OffsetCase{1, -1, 0xFFFFFFFEu},
                                           OffsetCase{3, -100, 0xFFFFFDA8u},
                                           OffsetCase{65536, 65536, 0},  // 2^33 wraps to 0
                                           OffsetCase{65536, 0x7FFFFFFF, 0xFFFE0000u},
                                           OffsetCase{2, INT32_MIN, 0}));

}  // namespace
