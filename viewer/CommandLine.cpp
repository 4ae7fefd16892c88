#include "CommandLine.h"

#include <string_view>

namespace viewer {

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// One argument as the line shows it.
std::string Shown(std::string_view argument) {
  bool quoted = argument.empty();
  for (const char c : argument) {
    if (c == ' ' || c == '"' || c == '\\' || c == '\'' || IsControl(static_cast<unsigned char>(c))) quoted = true;
  }
  std::string shown;
  if (quoted) shown += '"';
  for (const char c : argument) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\n': shown += "\\n"; continue;
      case '\r': shown += "\\r"; continue;
      case '\t': shown += "\\t"; continue;
      case '"': shown += "\\\""; continue;
      case '\\': shown += "\\\\"; continue;
      default: break;
    }
    if (IsControl(byte)) {
      constexpr std::string_view kHex = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
      continue;
    }
    shown += c;
  }
  if (quoted) shown += '"';
  return shown;
}

}  // namespace

std::string IgnoredArgumentsLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return {};
  std::string named;
  for (const std::string& argument : arguments) {
    if (!named.empty()) named += ' ';
    named += Shown(argument);
  }
  return "gbaview: takes no arguments and ignored " + named +
         "; open a file with Open File, or drop it on the window";
}

}  // namespace viewer
