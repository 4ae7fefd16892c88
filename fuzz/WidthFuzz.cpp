// The width text, read by the viewer and by a second, plainly written
// reader of the same rules: they must agree on every text.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "WidthText.h"

namespace {

bool AllOf(std::string_view text, int (*is)(int)) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [is](char c) { return is(static_cast<unsigned char>(c)) != 0; });
}

int IsDecimal(int c) { return c >= '0' && c <= '9'; }
int IsHex(int c) { return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string_view WithoutLeadingZeros(std::string_view digits) {
  const auto first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? digits.substr(digits.size() - 1) : digits.substr(first);
}

std::optional<std::int32_t> ExpectedWidth(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));

  for (std::string_view prefix : {"$", "x", "X", "0x", "0X"}) {
    if (!text.starts_with(prefix) || !AllOf(text.substr(prefix.size()), IsHex)) continue;
    const std::string_view digits = WithoutLeadingZeros(text.substr(prefix.size()));
    std::uint32_t bits = 0;
    if (digits.size() > 8) return std::nullopt;
    std::from_chars(digits.data(), digits.data() + digits.size(), bits, 16);
    return static_cast<std::int32_t>(bits);
  }

  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  if (!AllOf(digits, IsDecimal)) return std::nullopt;
  digits = WithoutLeadingZeros(digits);
  if (digits.size() > 10) return std::nullopt;
  std::int64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t length) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), length);
  if (viewer::ParseWidthText(text) != ExpectedWidth(text)) std::abort();
  return 0;
}
