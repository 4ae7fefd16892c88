#include "SystemFileDialog.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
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

// The text of a message box: its static controls'.
std::wstring BoxText(HWND box) {
  std::wstring text;
  for (HWND child : ChildrenOf(box)) {
    if (ClassOf(child) == L"Static" && ::IsWindowVisible(child)) text += TextOf(child);
  }
  return text;
}

std::string Narrow(const std::wstring& text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();  // the terminating zero
  return utf8;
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

// Wine shows a window under a window manager (with no desktop of its own,
// as a Linux desktop shows the zip's program) as an X window of its own,
// whose id it keeps in this property; on wine's own desktop the desktop has
// the X window, and the manager of its windows is wine itself.
std::uintptr_t XWindowOf(HWND window) {
  return reinterpret_cast<std::uintptr_t>(::GetPropW(window, L"__wine_x11_whole_window"));
}
bool UnderWindowManager() { return XWindowOf(::GetDesktopWindow()) == 0; }

// The number a file begins with, or 0 where there is none.
unsigned long long FirstNumberIn(const std::wstring& path) {
  unsigned long long number = 0;
  if (FILE* in = ::_wfopen(path.c_str(), L"r")) {
    if (std::fscanf(in, "%llu", &number) != 1) number = 0;
    std::fclose(in);
  }
  return number;
}

// The X server's input focus, as xdotool reads it. Wine starts a program of
// Linux as it starts one of its own; one such program serves this process:
// while a request file stands, it writes the focus into a file over and
// over, and paths of Linux name both on drive Z:.
// Wine leaves two file descriptors open for every program of Linux it
// starts, and a program for each look used up the process's descriptors in
// 20 minutes of walking, after which wine could start no thread, and a
// paint waited for good on a task of Qt's thread pool that never ran.
class XFocusWatch {
 public:
  static XFocusWatch& Shared() {
    static XFocusWatch watch;
    return watch;
  }
  // Waits until the focus is on window or the time runs out; true when it
  // came.
  bool Comes(std::uintptr_t window, std::chrono::steady_clock::time_point end) {
    if (!started_) return false;
    ::DeleteFileW(OnDriveZ(L".focus").c_str());
    ::CloseHandle(::CreateFileW(OnDriveZ(L".want").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    const bool came = Until(end, [&] { return Focus() == window; });
    ::DeleteFileW(OnDriveZ(L".want").c_str());
    return came;
  }

 private:
  XFocusWatch()
      : base_(L"/tmp/gbaview-x-focus-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
              std::to_wstring(::GetTickCount64())) {
    // The watch ends once the process that /proc/self names here has gone:
    // under Debian's wine that is the wine server of this prefix, which ends
    // with the session, or 30 s after its last program.
    const unsigned long long self = FirstNumberIn(L"Z:\\proc\\self\\stat");
    if (self == 0) return;
    const std::wstring f = base_;
    std::wstring command = L"/bin/sh -c \"while kill -0 " + std::to_wstring(self) + L" 2>/dev/null; do if [ -e " +
                           f + L".want ]; then xdotool getwindowfocus >" + f + L".new 2>/dev/null && mv -f " + f +
                           L".new " + f + L".focus; sleep 0.005; else sleep 0.05; fi; done; rm -f " + f + L".want " +
                           f + L".new " + f + L".focus\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
      return;
    }
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    started_ = true;
  }
  std::wstring OnDriveZ(const wchar_t* suffix) const { return L"Z:" + base_ + suffix; }
  std::uintptr_t Focus() const { return static_cast<std::uintptr_t>(FirstNumberIn(OnDriveZ(L".focus"))); }

  const std::wstring base_;
  bool started_ = false;
};

// Takes down every dialog box of this process that is still up, as Cancel
// would, message boxes over the file dialog first: the window's thread waits
// in the file dialog's modal loop, and a dialog that nobody answers would
// keep it there for good.
// Says what the boxes over it said.
std::string CancelDialogs(HWND fileDialog) {
  std::string said;
  const auto end = std::chrono::steady_clock::now() + 10s;
  for (HWND dialog = FindDialog(); dialog && std::chrono::steady_clock::now() < end; dialog = FindDialog()) {
    if (dialog != fileDialog && said.find(Narrow(BoxText(dialog))) == std::string::npos) {
      said += ", under a box saying \"" + Narrow(BoxText(dialog)) + "\"";
    }
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    std::this_thread::sleep_for(20ms);
  }
  return said;
}

}  // namespace

bool SystemDialogUp() { return FindDialog() != nullptr; }

SystemFileDialog::SystemFileDialog(std::optional<std::wstring> path, WORD key)
    : path_(std::move(path)), key_(key), thread_([this] { Run(); }) {}

SystemFileDialog::~SystemFileDialog() { thread_.join(); }

std::wstring SystemFileDialog::Title() const { return done_ ? title_ : std::wstring(); }
std::wstring SystemFileDialog::NameOffered() const { return done_ ? nameOffered_ : std::wstring(); }
std::vector<std::wstring> SystemFileDialog::Controls() const {
  return done_ ? controls_ : std::vector<std::wstring>();
}
std::string SystemFileDialog::Trouble() const { return done_ ? trouble_ : "still waiting"; }

void SystemFileDialog::Run() {
  trouble_ = Answer();
  answered_ = trouble_.empty();
  if (!answered_) trouble_ += CancelDialogs(dialog_);
  done_ = true;
}

std::string SystemFileDialog::Answer() {
  const auto give_up = std::chrono::steady_clock::now() + 20s;
  HWND& dialog = dialog_;
  HWND box = nullptr;
  if (!Until(give_up, [&] { return (dialog = FindDialog()) && (box = FileNameBox(dialog)); })) {
    return dialog ? "the dialog has no file name box" : "no dialog came up";
  }
  // Its controls are filled in once it shows, the filter last.
  if (!Until(give_up, [&] { return FilterShown(dialog); })) return "the dialog shows no filter";
  title_ = TextOf(dialog);
  nameOffered_ = TextOf(box);
  for (HWND child : ChildrenOf(dialog)) {
    if (::IsWindowVisible(child)) controls_.push_back(ClassOf(child) + L": " + TextOf(child));
  }

  // A window manager gives the dialog the X server's focus some time after
  // it shows, and wine then moves the system's focus: keys that come before
  // land on what had it meanwhile (wine's desktop, or the file list where
  // the dialog puts the focus back on activation). A user waits until the
  // dialog shows as active; so does this, and then until the dialog's
  // thread, which a sent message wakes, has taken the focus in.
  ::SetForegroundWindow(dialog);
  if (UnderWindowManager()) {
    if (!XFocusWatch::Shared().Comes(XWindowOf(dialog), give_up)) {
      return "the window manager never gave the dialog the focus";
    }
    ::SendMessageW(dialog, WM_NULL, 0, 0);
    if (!Until(give_up, [&] { return ::GetForegroundWindow() == dialog; })) return "the dialog never became active";
  }
  // A key alone goes where the dialog put the focus; a path is typed into
  // the name box, clicked first as a person does.
  if (path_) {
    Click(CentreOf(box));
    if (!Until(give_up, [&] { return HasFocus(dialog, box); })) return "the click left the name box unfocused";
    // What the box offers goes with Backspace from its end, not with
    // Shift+Home: wine takes the modifiers' state from the X server's
    // keymap whenever the X focus comes in again, and a window manager's
    // late focus then drops a Shift that SendInput held, leaving a plain
    // Home (the path typed in front of the name offered).
    Key(VK_END);
    for (std::size_t left = TextOf(box).size(); left > 0; --left) Key(VK_BACK);
    Type(*path_);
    if (!Until(give_up, [&] { return TextOf(box) == *path_; })) {
      return "the name box holds \"" + Narrow(TextOf(box)) + "\", not the path typed";
    }
  }
  Key(key_);
  if (!Until(give_up, [&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); })) {
    return "the dialog stayed up after its key";
  }
  return {};
}

}  // namespace windows_input
