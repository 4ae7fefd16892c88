#include <gtest/gtest.h>

#include "ErrorReport.h"

namespace {

TEST(ErrorReportText, AddsFullStopAfterCharactersThatSortAfterIt) {
  EXPECT_EQ(viewer::ErrorReportText("Out of memory"), "Out of memory.");
  EXPECT_EQ(viewer::ErrorReportText("error 42"), "error 42.");
  EXPECT_EQ(viewer::ErrorReportText("done."), "done.");
  EXPECT_EQ(viewer::ErrorReportText("stop!"), "stop!");  // '!' sorts before '.'
  EXPECT_EQ(viewer::ErrorReportText("(x)"), "(x)");
  EXPECT_EQ(viewer::ErrorReportText("caf\xC3\xA9"), "caf\xC3\xA9.");
  EXPECT_EQ(viewer::ErrorReportText("\xE5\xA4\xB1\xE8\xB4\xA5"), "\xE5\xA4\xB1\xE8\xB4\xA5.");  // 失败
  EXPECT_EQ(viewer::ErrorReportText("a:"), "a:.");  // ':' sorts after '.' and ends no sentence
  EXPECT_EQ(viewer::ErrorReportText(""), "");
}

// A message that already ends a sentence in its own script, though its last
// byte sorts after '.', is left as it is.
TEST(ErrorReportText, AddsNothingAfterAMarkThatEndsASentence) {
  for (const char* ending : {"?", "\xE3\x80\x82" /* 。 */, "\xEF\xBC\x9F" /* ？ */, "\xEF\xBC\x81" /* ！ */,
                             "\xE2\x80\xA6" /* … */, "\xD8\x9F" /* ؟ */, "\xE0\xA5\xA4" /* । */}) {
    const std::string message = std::string("what") + ending;
    EXPECT_EQ(viewer::ErrorReportText(message), message) << message;
  }
}

TEST(ProgramTitle, IsFileNameToFirstFullStopWithTheRestLowered) {
  EXPECT_EQ(viewer::ProgramTitle("gbaview"), "gbaview");
  EXPECT_EQ(viewer::ProgramTitle("GBAView.exe"), "Gbaview");
  EXPECT_EQ(viewer::ProgramTitle("My.Viewer.bin"), "My");
  EXPECT_EQ(viewer::ProgramTitle("gbaView"), "gbaview");
  EXPECT_EQ(viewer::ProgramTitle(".hidden"), "");
}

}  // namespace
