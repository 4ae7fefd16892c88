// The system's own file dialog of this process, answered on a thread of its
// own as the user answers it, while the window's thread waits in the
// dialog's modal loop.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace windows_input {

class SystemFileDialog {
 public:
  // Starts waiting for the dialog; once it is up, notes what it shows, then
  // clicks its file name box, types path over what is there and presses
  // Enter.
  explicit SystemFileDialog(std::wstring path);
  ~SystemFileDialog();
  SystemFileDialog(const SystemFileDialog&) = delete;
  SystemFileDialog& operator=(const SystemFileDialog&) = delete;

  // Whether the dialog came up, was answered and went, within the time.
  // Where it was not, every dialog box of the process has been cancelled,
  // so that the window's thread leaves the dialog's modal loop.
  bool Answered() const { return answered_; }
  // The dialog's title and, for each control in it, "class: text".
  std::wstring Title() const;
  std::vector<std::wstring> Controls() const;
  // What went wrong, for a failing test.
  std::string Trouble() const;

 private:
  void Run();
  // Answers the dialog; what kept it from being answered, or nothing.
  std::string Answer();

  std::wstring path_;
  std::atomic<bool> answered_{false};
  std::atomic<bool> done_{false};
  std::wstring title_;
  std::vector<std::wstring> controls_;
  std::string trouble_;
  std::thread thread_;
};

}  // namespace windows_input
