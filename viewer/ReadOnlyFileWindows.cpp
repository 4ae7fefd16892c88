#include "ReadOnlyFile.h"

#include <algorithm>
#include <climits>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "WindowsPath.h"

namespace viewer {

namespace {

// The system's own words for an error code, in the user's language, as UTF-8
// and without the full stop and line break the system ends them with.
std::string SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text ? text : L"", length);
  ::LocalFree(text);
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  if (message.empty()) return "error " + std::to_string(code);

  const int wideLength = static_cast<int>(message.size());
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, message.data(), wideLength, nullptr, 0,
                                         nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(std::max(size, 0)), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, message.data(), wideLength, utf8.data(), size, nullptr,
                        nullptr);
  return utf8;
}

// The UTF-8 path in the system's UTF-16; fails when it is not UTF-8.
std::wstring WidePath(const std::string& path) {
  if (path.empty()) return {};
  if (path.size() > INT_MAX) FailToOpen(path, "the name is too long");
  const int length = static_cast<int>(path.size());
  const int size =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, nullptr, 0);
  if (size <= 0) FailToOpen(path, "the name is not valid UTF-8");
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, wide.data(), size);
  return wide;
}

// An event that is closed with it, for one read to signal its end.
struct ReadEvent {
  ReadEvent() : handle(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ReadEvent(const ReadEvent&) = delete;
  ReadEvent& operator=(const ReadEvent&) = delete;
  ~ReadEvent() {
    if (handle) ::CloseHandle(handle);
  }
  HANDLE handle;
};

// A read at or past the end of the file fails with ERROR_HANDLE_EOF: that is
// the end, 0 bytes; any other error is a failed read.
std::size_t EndOrFailure(const std::string& path, DWORD error) {
  if (error != ERROR_HANDLE_EOF) FailToRead(path, SystemMessage(error));
  return 0;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::wstring WithinLengthLimit(const std::wstring& path) {
  if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) return path;
  const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  if (full.size() < MAX_PATH) return path;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share
  return L"\\\\?\\" + full;
}

ReadOnlyFile::ReadOnlyFile(const std::string& path) : path_(path) {
  const std::wstring name = WithinLengthLimit(WidePath(path));
  // Share mode 0: the open fails while anything else holds the file, and
  // nothing else can open it until this handle is closed. A folder does not
  // open without FILE_FLAG_BACKUP_SEMANTICS, so it fails here, and is named
  // as a folder rather than by the "Access is denied" the system gives.
  // FILE_FLAG_OVERLAPPED lets the load's threads read at once: the system
  // runs the calls on a synchronous handle one after another.
  handle_ = ::CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (IsFolder(name)) FailToOpen(path_, "it is a folder");
    FailToOpen(path_, SystemMessage(error));
  }
}

ReadOnlyFile::~ReadOnlyFile() { ::CloseHandle(handle_); }

std::uint64_t ReadOnlyFile::RegularFileLength() const {
  // A console, a printer port, NUL or a pipe opens like a file; only a
  // file on a disk has a length to read.
  if (::GetFileType(handle_) != FILE_TYPE_DISK) FailToOpen(path_, "it is not a regular file");
  LARGE_INTEGER length{};
  if (!::GetFileSizeEx(handle_, &length)) FailToOpen(path_, SystemMessage(::GetLastError()));
  return static_cast<std::uint64_t>(length.QuadPart);
}

std::size_t ReadOnlyFile::ReadAt(std::uint64_t position, std::uint8_t* target,
                                 std::size_t size) const {
  // One call moves at most 4 GiB - 1 bytes; the caller asks again for the rest.
  const auto count = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
  // The handle is asynchronous, so each read waits on an event of its own.
  const ReadEvent done;
  if (!done.handle) FailToRead(path_, SystemMessage(::GetLastError()));
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(position);
  at.OffsetHigh = static_cast<DWORD>(position >> 32);
  at.hEvent = done.handle;
  DWORD got = 0;
  if (!::ReadFile(handle_, target, count, nullptr, &at) && ::GetLastError() != ERROR_IO_PENDING) {
    return EndOrFailure(path_, ::GetLastError());
  }
  if (!::GetOverlappedResult(handle_, &at, &got, TRUE)) return EndOrFailure(path_, ::GetLastError());
  return got;
}

}  // namespace viewer
