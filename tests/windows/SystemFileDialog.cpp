#include "SystemFileDialog.h"

#include <chrono>
#include <utility>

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

// The filter box, once the dialog has filled it in: its combo box that
// shows a text.
bool FilterShown(HWND dialog) {
  for (HWND child : ChildrenOf(dialog)) {
    if (ClassOf(child) == L"ComboBox" && ::IsWindowVisible(child) && !TextOf(child).empty()) return true;
  }
  return false;
}

// Whether the keyboard focus of the dialog's thread is on control.
bool HasFocus(HWND dialog, HWND control) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  return ::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog, nullptr), &info) && info.hwndFocus == control;
}

// Checks condition until it holds or the time runs out, with the dialog's
// own thread at work meanwhile; true when it held.
template <typename Condition>
bool Until(std::chrono::steady_clock::time_point end, Condition condition) {
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

}  // namespace

bool SystemDialogUp() { return FindDialog() != nullptr; }

SystemFileDialog::SystemFileDialog(std::wstring path) : SystemFileDialog(std::move(path), false) {}

SystemFileDialog::SystemFileDialog(std::wstring path, bool cancel)
    : path_(std::move(path)), cancel_(cancel), thread_([this] { Run(); }) {}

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
  const auto finish = [this](std::string trouble) {
    trouble_ = std::move(trouble);
    done_ = true;
  };
  if (!Until(give_up, [&] { return (dialog = FindDialog()) && (box = FileNameBox(dialog)); })) {
    return finish(dialog ? "the dialog has no file name box" : "no dialog came up");
  }
  // Its controls are filled in once it shows, the filter last.
  if (!Until(give_up, [&] { return FilterShown(dialog); })) return finish("the dialog shows no filter");
  title_ = TextOf(dialog);
  for (HWND child : ChildrenOf(dialog)) {
    if (::IsWindowVisible(child)) controls_.push_back(ClassOf(child) + L": " + TextOf(child));
  }

  offered_ = TextOf(box);
  ::SetForegroundWindow(dialog);
  if (cancel_) {
    Key(VK_ESCAPE);
    answered_ = Until(give_up, [&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); });
    return finish(answered_ ? "" : "the dialog stayed up after Escape");
  }
  Click(CentreOf(box));
  if (!Until(give_up, [&] { return HasFocus(dialog, box); })) return finish("the click left the name box unfocused");
  Key(VK_END);
  Key(VK_HOME, true);
  Type(path_);
  if (!Until(give_up, [&] { return TextOf(box) == path_; })) return finish("the name box does not hold the path");
  Key(VK_RETURN);
  answered_ = Until(give_up, [&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); });
  finish(answered_ ? "" : "the dialog stayed up after Enter");
}

}  // namespace windows_input
