#include "ErrorReport.h"

#include <array>

namespace viewer {

namespace {

// Marks that end a sentence and sort after the full stop, in UTF-8: the
// question mark, the ellipsis and its kin, and the full stops, question and
// exclamation marks of CJK (ideographic and full-width), Arabic, Devanagari
// and Armenian script. A message that ends with one needs no full stop
// after it. ("." and "!" sort before the full stop and get none anyway.)
constexpr std::array<std::string_view, 14> kSentenceEnds = {
    "?",
    "\xE2\x80\xA6",  // … horizontal ellipsis
    "\xE2\x80\xBC",  // ‼ double exclamation mark
    "\xE2\x81\x87",  // ⁇ double question mark
    "\xE2\x81\x88",  // ⁈ question exclamation mark
    "\xE2\x81\x89",  // ⁉ exclamation question mark
    "\xE3\x80\x82",  // 。 ideographic full stop
    "\xEF\xBC\x8E",  // ． full-width full stop
    "\xEF\xBC\x9F",  // ？ full-width question mark
    "\xEF\xBC\x81",  // ！ full-width exclamation mark
    "\xEF\xBD\xA1",  // ｡ half-width ideographic full stop
    "\xD8\x9F",      // ؟ Arabic question mark
    "\xE0\xA5\xA4",  // । Devanagari danda
    "\xD6\x89",      // ։ Armenian full stop
};

bool EndsSentence(std::string_view text) {
  for (const std::string_view end : kSentenceEnds) {
    if (text.ends_with(end)) return true;
  }
  return false;
}

}  // namespace

std::string ErrorReportText(std::string_view message) {
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.' && !EndsSentence(text)) text += '.';
  return text;
}

std::string ProgramTitle(std::string_view executableFileName) {
  std::string title(executableFileName.substr(0, executableFileName.find('.')));
  for (std::size_t i = 1; i < title.size(); ++i) {
    if (title[i] >= 'A' && title[i] <= 'Z') title[i] = static_cast<char>(title[i] - 'A' + 'a');
  }
  return title;
}

}  // namespace viewer
