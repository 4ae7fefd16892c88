#include "WidthText.h"

#include <charconv>

namespace viewer {

namespace {

// All of text as digits of base and nothing else, no sign either, with a
// value of at most limit.
std::optional<std::uint32_t> ReadDigits(std::string_view text, int base, std::uint32_t limit) {
  const char* const end = text.data() + text.size();
  std::uint32_t value = 0;
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  if (error != std::errc{} || stop != end || value > limit) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::int32_t> ParseWidthText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);

  for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (text.starts_with(prefix)) {
      const auto bits = ReadDigits(text.substr(prefix.size()), 16, 0xFFFFFFFFu);
      if (!bits) return std::nullopt;
      return static_cast<std::int32_t>(*bits);
    }
  }

  // from_chars takes a minus sign for signed types only, and never a plus:
  // the sign is read here, the digits as unsigned.
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  const auto magnitude = ReadDigits(text, 10, negative ? 0x80000000u : 0x7FFFFFFFu);
  if (!magnitude) return std::nullopt;
  const auto value = static_cast<std::int64_t>(*magnitude);
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace viewer
