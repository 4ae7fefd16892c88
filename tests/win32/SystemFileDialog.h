// The system's own file dialog of this process, answered on a thread of its
// own as the user answers it, while the window's thread waits in the
// dialog's modal loop.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

namespace windows_input {

// Whether a dialog box of the system's (a file dialog) of this process is
// up now.
bool SystemDialogUp();

class SystemFileDialog {
 public:
  // Starts waiting for the dialog; once it is up, notes what it shows, then
  // clicks its file name box, types path over what is there and presses
  // Enter.
  explicit SystemFileDialog(std::wstring path) : SystemFileDialog(std::move(path), VK_RETURN) {}
  // As above, but presses key alone on what the dialog offers: Enter takes
  // it, Escape cancels.
  static std::unique_ptr<SystemFileDialog> Pressing(WORD key) {
    return std::unique_ptr<SystemFileDialog>(new SystemFileDialog(std::nullopt, key));
  }
  ~SystemFileDialog();
  SystemFileDialog(const SystemFileDialog&) = delete;
  SystemFileDialog& operator=(const SystemFileDialog&) = delete;

  // Whether the dialog came up, was answered and went, within the time.
  // Where it was not, every dialog box of the process has been cancelled,
  // so that the window's thread leaves the dialog's modal loop.
  bool Answered() const { return answered_; }
  // The dialog's title, what its name box held when it came, and, for each
  // control in it, "class: text".
  std::wstring Title() const;
  std::wstring NameOffered() const;
  std::vector<std::wstring> Controls() const;
  // What went wrong, for a failing test.
  std::string Trouble() const;

 private:
  SystemFileDialog(std::optional<std::wstring> path, WORD key);
  void Run();
  // Answers the dialog; what kept it from being answered, or nothing.
  std::string Answer();

  std::optional<std::wstring> path_;
  WORD key_;
  HWND dialog_ = nullptr;  // once it is found
  std::atomic<bool> answered_{false};
  std::atomic<bool> done_{false};
  std::wstring title_;
  std::wstring nameOffered_;
  std::vector<std::wstring> controls_;
  std::string trouble_;
  std::thread thread_;
};

}  // namespace windows_input
