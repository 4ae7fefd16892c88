#include <gtest/gtest.h>

#include "ErrorReport.h"

namespace {

TEST(ErrorReportText, AddsFullStopAfterCharactersThatSortAfterIt) {
  EXPECT_EQ(viewer::ErrorReportText("Out of memory"), "Out of memory.");
  EXPECT_EQ(viewer::ErrorReportText("error 42"), "error 42.");
  EXPECT_EQ(viewer::ErrorReportText("done."), "done.");
  EXPECT_EQ(viewer::ErrorReportText("what?"), "what?.");  // '?' sorts after '.'
  EXPECT_EQ(viewer::ErrorReportText("stop!"), "stop!");   // '!' sorts before it
  EXPECT_EQ(viewer::ErrorReportText("(x)"), "(x)");
  EXPECT_EQ(viewer::ErrorReportText("caf\xC3\xA9"), "caf\xC3\xA9.");
  EXPECT_EQ(viewer::ErrorReportText(""), "");
}

TEST(ProgramTitle, IsFileNameToFirstFullStopWithTheRestLowered) {
  EXPECT_EQ(viewer::ProgramTitle("gbaview"), "gbaview");
  EXPECT_EQ(viewer::ProgramTitle("GBAView.exe"), "Gbaview");
  EXPECT_EQ(viewer::ProgramTitle("My.Viewer.bin"), "My");
  EXPECT_EQ(viewer::ProgramTitle("gbaView"), "gbaview");
  EXPECT_EQ(viewer::ProgramTitle(".hidden"), "");
}

}  // namespace
