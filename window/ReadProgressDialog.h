// How far a long read has come. Nothing shows, and no event is taken, until
// the read has run for half a second; from then on a dialog tells how much
// is read and offers Cancel, and the controls of the window it stands over
// take no input. The dialog is not modal: Qt drops the window system's
// request to close a window that a modal one blocks
// (QGuiApplicationPrivate::processCloseEvent; 6.4.2 and 6.8.2), and closing
// the window must stop the read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class QProgressBar;
class QProgressDialog;
class QWidget;

class ReadProgressDialog {
 public:
  // Milliseconds since any fixed moment.
  using Clock = std::function<std::int64_t()>;
  static constexpr std::int64_t kShowAfterMs = 500;

  // The read starts now. Without a clock, the system's steady one.
  explicit ReadProgressDialog(QWidget* window, Clock clock = {});
  ~ReadProgressDialog();
  ReadProgressDialog(const ReadProgressDialog&) = delete;
  ReadProgressDialog& operator=(const ReadProgressDialog&) = delete;

  // After each piece of the read: false once the user has cancelled.
  bool Update(std::uint32_t read, std::uint32_t total);

 private:
  class ControlsHeld;
  void Show(std::uint32_t total);

  QWidget* window_;
  Clock clock_;
  std::int64_t start_;
  std::unique_ptr<ControlsHeld> held_;  // outlives the dialog
  std::unique_ptr<QProgressDialog> dialog_;
  QProgressBar* bar_ = nullptr;
};
