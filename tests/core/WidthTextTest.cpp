#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "WidthText.h"

namespace {

struct WidthCase {
  const char* text;
  std::int32_t width;
};

void PrintTo(const WidthCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class ParseWidthTextTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(ParseWidthTextTest, ReadsTheText) {
  EXPECT_EQ(viewer::ParseWidthText(GetParam().text), GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, ParseWidthTextTest,
    ::testing::Values(WidthCase{"240", 240}, WidthCase{" 240", 240}, WidthCase{"   7", 7},
                      WidthCase{"+240", 240}, WidthCase{"-1", -1}, WidthCase{"0", 0},
                      WidthCase{"-0", 0}, WidthCase{"000100", 100},
                      WidthCase{"2147483647", 2147483647},
                      WidthCase{"-2147483648", INT32_MIN}, WidthCase{"$F0", 240},
                      WidthCase{"0xF0", 240}, WidthCase{"0XF0", 240}, WidthCase{"xf0", 240},
                      WidthCase{"Xf0", 240}, WidthCase{"$FFFFFFFF", -1},
                      WidthCase{"$80000000", INT32_MIN}, WidthCase{"$7fffffff", 2147483647},
                      WidthCase{"$000000000F0", 240}, WidthCase{" $10", 16},
                      WidthCase{"-0002147483648", INT32_MIN}, WidthCase{"0x00000000FFFFFFFF", -1}));

class RefusedWidthTextTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedWidthTextTest, GivesNoWidth) {
  EXPECT_EQ(viewer::ParseWidthText(GetParam()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Refused, RefusedWidthTextTest,
    ::testing::Values(
        // Nothing, or spaces anywhere but in front, or other blanks.
        "", " ", "240 ", "\t240", "$ 10", "- 1",
        // A sign or a prefix without digits, or a sign before a prefix.
        "$", "0x", "x", "-", "+", "-$10", "+0x10",
        // One sign, and only before decimal digits.
        "--1", "+-1", "-+1", "++1", "0x-1", "$+1",
        // Past the 32-bit range.
        "2147483648", "-2147483649", "99999999999999999999", "$100000000",
        // Other than digits of the base, an Arabic-Indic three the last.
        "abc", "$G0", "12a", "1.5", "1e3", "0b101", "\xD9\xA3"));

TEST(ParseWidthText, StopsAtNulInsteadOfEndingTheText) {
  EXPECT_EQ(viewer::ParseWidthText(std::string("24\0" "0", 4)), std::nullopt);
}

}  // namespace
