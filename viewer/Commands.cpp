#include "Commands.h"

namespace viewer {

namespace {

int DigitValue(char c, unsigned base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

// All of text as digits of base, stopping as soon as the value passes limit.
std::optional<std::uint64_t> ReadDigits(std::string_view text, unsigned base,
                                        std::uint64_t limit) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return std::nullopt;
    value = value * base + static_cast<unsigned>(digit);
    if (value > limit) return std::nullopt;
  }
  return value;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::optional<std::int32_t> ParseWidthText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);

  for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (StartsWith(text, prefix)) {
      const auto bits = ReadDigits(text.substr(prefix.size()), 16, 0xFFFFFFFFu);
      if (!bits) return std::nullopt;
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(*bits));
    }
  }

  const bool negative = StartsWith(text, "-");
  if (negative || StartsWith(text, "+")) text.remove_prefix(1);
  const auto magnitude = ReadDigits(text, 10, negative ? 0x80000000u : 0x7FFFFFFFu);
  if (!magnitude) return std::nullopt;
  const auto value = static_cast<std::int64_t>(*magnitude);
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace viewer
