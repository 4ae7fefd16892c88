#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"

namespace {

using viewer::IgnoredArgumentsLine;

constexpr const char* kHow = "; open a file with Open File, or drop it on the window";

TEST(IgnoredArgumentsLine, IsEmptyWithoutArguments) { EXPECT_EQ(IgnoredArgumentsLine({}), ""); }

struct Given {
  std::vector<std::string> arguments;
  std::string named;  // as the line names them
};

TEST(IgnoredArgumentsLine, NamesEachArgumentAsGivenAndTellsHowAFileIsOpened) {
  const std::vector<Given> cases = {
      {{"--help"}, "--help"},
      {{"file.bin"}, "file.bin"},
      {{"--help", "file.bin"}, "--help file.bin"},
      {{"/home/me/dump.bin", "-v"}, "/home/me/dump.bin -v"},
      {{"caf\xC3\xA9.bin"}, "caf\xC3\xA9.bin"},  // not ASCII, as it is
      {{"my file.bin"}, "\"my file.bin\""},
      {{""}, "\"\""},
      {{"a\"b"}, "\"a\\\"b\""},
      {{"it's"}, "\"it's\""},
      {{"C:\\dump.bin"}, "\"C:\\\\dump.bin\""},
      {{"two\nlines"}, "\"two\\nlines\""},
      {{"a\tb\rc"}, "\"a\\tb\\rc\""},
      {{"\x1B[31mred"}, "\"\\x1B[31mred\""},
      {{"del\x7F"}, "\"del\\x7F\""},
      {{"x", "", "y z"}, "x \"\" \"y z\""},
  };
  for (const Given& c : cases) {
    EXPECT_EQ(IgnoredArgumentsLine(c.arguments), "gbaview: takes no arguments and ignored " + c.named + kHow)
        << ::testing::PrintToString(c.arguments);
  }
}

// Whatever byte an argument holds, the line is one line of printable text
// past the bytes of UTF-8's multi-byte characters.
TEST(IgnoredArgumentsLine, StaysOneLineOfPrintableTextForEveryByte) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string line = IgnoredArgumentsLine({std::string("a") + static_cast<char>(byte) + "b"});
    for (const char c : line) {
      const auto u = static_cast<unsigned char>(c);
      EXPECT_TRUE(u >= 0x20 && u != 0x7F) << "byte " << byte << " left " << int{u} << " in " << line;
    }
  }
}

}  // namespace
