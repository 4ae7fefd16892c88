// The place Qt's settings are sent to holds nothing and takes nothing: no
// file and no folder can be made there or below it, on Linux and on Windows
// (run under wine).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "Nowhere.h"

namespace {

const std::filesystem::path kPlace{std::string(kNowhere)};

// The names Qt's settings take for the file dialog's organisation, in both
// formats, and in a folder of its own as the application's settings would.
TEST(Nowhere, TakesNoSettingsFile) {
  for (const auto& name : {"QtProject.conf", "QtProject.ini", "QtProject/gbaview.ini"}) {
    const std::filesystem::path file = kPlace / name;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream written(file);
    written << "[FileDialog]\n";
    written.flush();
    EXPECT_FALSE(written.good()) << file << " could be written";
    written.close();
    EXPECT_FALSE(std::filesystem::exists(file, error)) << file;
  }
}

TEST(Nowhere, TakesNoFolder) {
  std::error_code error;
  EXPECT_FALSE(std::filesystem::create_directories(kPlace / "QtProject", error));
  EXPECT_TRUE(error) << "made " << kPlace / "QtProject";
  EXPECT_FALSE(std::filesystem::is_directory(kPlace, error)) << kPlace << " is a folder";
}

}  // namespace
