// What only Windows gives or asks of a load: the file held for itself while
// it is read, UTF-16 names, and paths beyond MAX_PATH characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "FailedLoads.h"
#include "Loading.h"
#include "OpenFiles.h"
#include "TempDir.h"
#include "WindowsPath.h"

using testing_support::CountingBytes;
using testing_support::FailureOf;
using testing_support::LoadFailure;
using testing_support::NoMemory;
using testing_support::PathFromUtf8;
using testing_support::TempDir;
using testing_support::Utf8;
using viewer::LoadError;
using viewer::LoadFile;

namespace {

// A handle of another program's to the file, with the given sharing.
class OtherHandle {
 public:
  OtherHandle(const std::string& path, DWORD share)
      : handle_(::CreateFileW(PathFromUtf8(path).c_str(), GENERIC_READ, share, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
        error_(::GetLastError()) {}
  OtherHandle(const OtherHandle&) = delete;
  OtherHandle& operator=(const OtherHandle&) = delete;
  ~OtherHandle() {
    if (opened()) ::CloseHandle(handle_);
  }
  bool opened() const { return handle_ != INVALID_HANDLE_VALUE; }
  DWORD error() const { return error_; }

 private:
  HANDLE handle_;
  DWORD error_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool HoldsTheBytes(const viewer::LoadedBlock& loaded, const std::vector<std::uint8_t>& bytes) {
  return loaded.size == viewer::BlockSizeFor(bytes.size()) &&
         std::equal(bytes.begin(), bytes.end(), loaded.data.get()) &&
         std::all_of(loaded.data.get() + bytes.size(), loaded.data.get() + loaded.size,
                     [](std::uint8_t b) { return b == 0; });
}

TEST(LoadFileOnWindows, FileHeldByAnotherHandleIsRefusedWithTheSystemsReason) {
  TempDir dir;
  const auto path = dir.Write("held.bin", CountingBytes(100));
  // Even a handle that shares everything keeps the load's exclusive open out.
  const OtherHandle other(path, kShareAll);
  ASSERT_TRUE(other.opened());
  bool sizeReported = false;
  EXPECT_EQ(FailureOf([&] { LoadFile(path, [&](std::uint32_t) { sizeReported = true; }); }),
            "Cannot open \"" + path + "\": " + std::system_category().message(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(sizeReported);
}

TEST(LoadFileOnWindows, NobodyElseOpensTheFileWhileItIsReadAndEveryoneAfter) {
  TempDir dir;
  const auto bytes = CountingBytes(1000);
  const auto path = dir.Write("read.bin", bytes);
  DWORD errorDuringLoad = 0;
  const auto loaded = LoadFile(path, [&](std::uint32_t) {
    const OtherHandle other(path, kShareAll);
    errorDuringLoad = other.opened() ? 0 : other.error();
  });
  EXPECT_EQ(errorDuringLoad, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(HoldsTheBytes(loaded, bytes));
  EXPECT_TRUE(OtherHandle(path, 0).opened()) << "the file is still held after the load";
}

TEST(LoadFileOnWindows, FileIsLetGoWhenTheBlockCannotBeHad) {
  TempDir dir;
  const auto path = dir.Write("big.bin", CountingBytes(0x50000));
  EXPECT_THROW(LoadFile(path, [](std::uint32_t) {}, NoMemory), LoadError);
  EXPECT_TRUE(OtherHandle(path, 0).opened()) << "the file is still held after the failure";
}

// Wine gives the files of the system it runs on as drive Z:, and there the
// file of the process's own memory is a file on a disk of length 0 whose
// first read fails at once.
TEST(LoadFileOnWindows, ReadThatFailsEndsTheLoadWithTheSystemsReason) {
  const std::string path = "Z:\\proc\\self\\mem";
  if (!std::filesystem::exists(PathFromUtf8(path))) {
    GTEST_SKIP() << "only wine offers a file whose reads fail";
  }
  const auto before = testing_support::OpenFiles();
  std::uint32_t reported = 0;
  const std::string message =
      FailureOf([&] { LoadFile(path, [&](std::uint32_t n) { reported = n; }); });
  // Wine turns the error of the read beneath (EIO) into "the device is not ready".
  EXPECT_EQ(message, "Cannot read \"" + path + "\": " + std::system_category().message(ERROR_NOT_READY));
  EXPECT_EQ(reported, 0x40000u);
  EXPECT_EQ(testing_support::OpenFiles(), before);
  EXPECT_TRUE(OtherHandle(path, 0).opened()) << "the file is still held after the failure";
}

TEST(LoadFileOnWindows, NameWithLettersBeyondAsciiLoadsAndIsNamedInFailures) {
  TempDir dir;
  const std::string name = "Gr\xC3\xBC\xC3\x9F" "e \xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF \xF0\x9F\x8E\xAE";
  const auto bytes = CountingBytes(3000);
  EXPECT_TRUE(HoldsTheBytes(LoadFile(dir.Write(name + ".bin", bytes), [](std::uint32_t) {}), bytes));

  const auto missing = Utf8(dir.path() / PathFromUtf8(name + " (2).bin"));
  EXPECT_EQ(LoadFailure(missing), "Cannot open \"" + missing + "\": " +
                                      std::system_category().message(ERROR_FILE_NOT_FOUND));
}

TEST(LoadFileOnWindows, NameThatIsNotUtf8IsRefused) {
  TempDir dir;
  const auto path = Utf8(dir.path()) + "\\caf\xE9.bin";  // Latin-1, as an ANSI code page has it
  EXPECT_EQ(LoadFailure(path), "Cannot open \"" + path + "\": the name is not valid UTF-8");
}

// A path of more than MAX_PATH (260) characters, written as callers may
// write it.
struct LongPathCase {
  const char* name;
  std::string (*spell)(const std::string& folder, const std::string& file);
};

void PrintTo(const LongPathCase& c, std::ostream* out) { *out << c.name; }

class LongPathTest : public ::testing::TestWithParam<LongPathCase> {};

// The fixture is made through the \\?\ form, so that it can be made where
// the system holds plain paths to MAX_PATH.
std::wstring Verbatim(const std::filesystem::path& path) {
  return L"\\\\?\\" + std::filesystem::absolute(path).wstring();
}

TEST_P(LongPathTest, LoadsAndAFileThatIsNotThereIsNamed) {
  TempDir dir;
  // Three folders of 100 letters each: no one name is too long, the path is.
  auto folder = dir.path();
  for (char letter : {'a', 'b', 'c'}) {
    folder /= std::string(100, letter);
    ASSERT_TRUE(::CreateDirectoryW(Verbatim(folder).c_str(), nullptr));
  }
  const auto bytes = CountingBytes(0x40100);
  {
    std::ofstream out(std::filesystem::path(Verbatim(folder / "long.bin")), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
  }

  const auto path = GetParam().spell(Utf8(folder), "long.bin");
  ASSERT_GT(path.size(), 260u);
  EXPECT_TRUE(HoldsTheBytes(LoadFile(path, [](std::uint32_t) {}), bytes));

  const auto missing = GetParam().spell(Utf8(folder), "none.bin");
  EXPECT_EQ(LoadFailure(missing), "Cannot open \"" + missing + "\": " +
                                      std::system_category().message(ERROR_FILE_NOT_FOUND));
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, LongPathTest,
    ::testing::Values(
        LongPathCase{"backslashes",
                     [](const std::string& folder, const std::string& file) {
                       return folder + "\\" + file;
                     }},
        LongPathCase{"slashes",
                     [](const std::string& folder, const std::string& file) {
                       std::string path = folder + "/" + file;
                       std::replace(path.begin(), path.end(), '\\', '/');
                       return path;
                     }},
        LongPathCase{"dot_segments",
                     [](const std::string& folder, const std::string& file) {
                       return folder + "\\.\\" + std::string(20, 'x') + "\\..\\" + file;
                     }},
        LongPathCase{"already_verbatim",
                     [](const std::string& folder, const std::string& file) {
                       return "\\\\?\\" + folder + "\\" + file;
                     }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(WithinLengthLimit, LeavesShortPathsAndGivesLongOnesTheirLiteralFullForm) {
  const std::wstring a(100, L'a'), b(100, L'b'), c(100, L'c');
  EXPECT_EQ(viewer::WithinLengthLimit(L"C:\\data\\x.bin"), L"C:\\data\\x.bin");
  EXPECT_EQ(viewer::WithinLengthLimit(L"C:/data/./x.bin"), L"C:/data/./x.bin");
  EXPECT_EQ(viewer::WithinLengthLimit(L"C:/" + a + L"/" + b + L"/./x/../" + c + L"/f.bin"),
            L"\\\\?\\C:\\" + a + L"\\" + b + L"\\" + c + L"\\f.bin");
  EXPECT_EQ(viewer::WithinLengthLimit(L"\\\\server\\share\\" + a + L"\\" + b + L"\\" + c + L"\\f.bin"),
            L"\\\\?\\UNC\\server\\share\\" + a + L"\\" + b + L"\\" + c + L"\\f.bin");
  const std::wstring verbatim = L"\\\\?\\C:\\" + a + L"\\" + b + L"\\" + c + L"\\.\\f.bin";
  EXPECT_EQ(viewer::WithinLengthLimit(verbatim), verbatim);
  const std::wstring device = L"\\\\.\\pipe\\" + a + b + c;
  EXPECT_EQ(viewer::WithinLengthLimit(device), device);
}

}  // namespace
