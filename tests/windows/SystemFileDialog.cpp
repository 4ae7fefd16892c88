#include "SystemFileDialog.h"

#include <chrono>

#include <windows.h>

#include "WindowsInput.h"

namespace windows_input {

namespace {

using namespace std::chrono_literals;

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  ::GetClassNameW(window, name, 256);
  return name;
}

std::wstring TextOf(HWND window) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(window, text, 1024);
  return text;
}

// The visible dialog box of this process, if one is up.
HWND FindDialog() {
  struct Search {
    DWORD process;
    HWND found;
  } search{::GetCurrentProcessId(), nullptr};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        if (process == s.process && ::IsWindowVisible(window) && ClassOf(window) == L"#32770") {
          s.found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> ChildrenOf(HWND window) {
  std::vector<HWND> children;
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

// The file name box: the visible edit field of the dialog, inside its
// combo box where it has one.
HWND FileNameBox(HWND dialog) {
  for (HWND child : ChildrenOf(dialog)) {
    if (ClassOf(child) == L"Edit" && ::IsWindowVisible(child)) return child;
  }
  return nullptr;
}

QPoint CentreOf(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

SystemFileDialog::SystemFileDialog(std::wstring path)
    : path_(std::move(path)), thread_([this] { Run(); }) {}

SystemFileDialog::~SystemFileDialog() { thread_.join(); }

std::wstring SystemFileDialog::Title() const { return done_ ? title_ : std::wstring(); }
std::vector<std::wstring> SystemFileDialog::Controls() const {
  return done_ ? controls_ : std::vector<std::wstring>();
}
std::string SystemFileDialog::Trouble() const { return done_ ? trouble_ : "still waiting"; }

void SystemFileDialog::Run() {
  const auto give_up = std::chrono::steady_clock::now() + 20s;
  HWND dialog = nullptr;
  HWND box = nullptr;
  while (std::chrono::steady_clock::now() < give_up) {
    dialog = FindDialog();
    if (dialog) box = FileNameBox(dialog);
    if (box) break;
    std::this_thread::sleep_for(50ms);
  }
  if (!box) {
    trouble_ = dialog ? "the dialog has no file name box" : "no dialog came up";
    done_ = true;
    return;
  }
  // Its controls are filled in once it shows; a moment more for the list.
  std::this_thread::sleep_for(500ms);
  title_ = TextOf(dialog);
  for (HWND child : ChildrenOf(dialog)) {
    if (::IsWindowVisible(child)) controls_.push_back(ClassOf(child) + L": " + TextOf(child));
  }

  ::SetForegroundWindow(dialog);
  Click(CentreOf(box));
  std::this_thread::sleep_for(100ms);
  Key(VK_END);
  Key(VK_HOME, true);
  Type(path_);
  std::this_thread::sleep_for(100ms);
  Key(VK_RETURN);
  while (std::chrono::steady_clock::now() < give_up) {
    if (!::IsWindow(dialog) || !::IsWindowVisible(dialog)) {
      answered_ = true;
      break;
    }
    std::this_thread::sleep_for(50ms);
  }
  if (!answered_) trouble_ = "the dialog stayed up after Enter";
  done_ = true;
}

}  // namespace windows_input
