// The system's own file dialog of this process, answered on a thread of its
// own as the user answers it, while the window's thread waits in the
// dialog's modal loop.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace windows_input {

// Whether a dialog box of the system's (a file dialog) of this process is
// up now.
bool SystemDialogUp();

class SystemFileDialog {
 public:
  // Starts waiting for the dialog; once it is up, notes what it shows, then
  // clicks its file name box, types path over what is there and presses
  // Enter.
  explicit SystemFileDialog(std::wstring path);
  // Or, with cancel, only notes what it shows and presses Escape.
  SystemFileDialog(std::wstring path, bool cancel);
  ~SystemFileDialog();
  SystemFileDialog(const SystemFileDialog&) = delete;
  SystemFileDialog& operator=(const SystemFileDialog&) = delete;

  // Whether the dialog came up, was answered and went, within the time.
  bool Answered() const { return answered_; }
  // The dialog's title and, for each control in it, "class: text".
  std::wstring Title() const;
  std::vector<std::wstring> Controls() const;
  // What its file name box held as it came up.
  std::wstring Offered() const { return done_ ? offered_ : std::wstring(); }
  // What went wrong, for a failing test.
  std::string Trouble() const;

 private:
  void Run();

  std::wstring path_;
  bool cancel_ = false;
  std::wstring offered_;
  std::atomic<bool> answered_{false};
  std::atomic<bool> done_{false};
  std::wstring title_;
  std::vector<std::wstring> controls_;
  std::string trouble_;
  std::thread thread_;
};

}  // namespace windows_input
