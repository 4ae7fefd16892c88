// A pointer and a keyboard that the tests hold for as long as they run, made
// through the compositor's virtual-input protocols, as a desktop has its
// mouse and keyboard all the time. A headless compositor has no input
// devices, and a seat without a pointer gives no client pointer events at
// all. Without a keyboard of its own the seat has one only while a key
// typing tool runs, and each one's coming and going leaves the program's
// window inactive: no tooltip shows, and keys get lost.
#pragma once

#include <QPoint>
#include <QSize>

#include <string>

struct wl_display;
struct wl_proxy;

class VirtualInput {
 public:
  VirtualInput() = default;
  VirtualInput(const VirtualInput&) = delete;
  VirtualInput& operator=(const VirtualInput&) = delete;
  ~VirtualInput();

  // Connects to the compositor at socket, whose screen has the size given.
  bool Connect(const std::string& socket, QSize screen);

  // Each returns once the compositor has taken the event.
  void MoveTo(QPoint onScreen);
  void Press();
  void Release();

 private:
  void Button(bool pressed);
  void Send();
  bool AddKeyboard();

  wl_display* display_ = nullptr;
  wl_proxy* manager_ = nullptr;
  wl_proxy* pointer_ = nullptr;
  wl_proxy* seat_ = nullptr;
  wl_proxy* keyboards_ = nullptr;
  wl_proxy* keyboard_ = nullptr;
  QSize screen_;
};

// The devices of the test run, connected before the first test.
VirtualInput& TheInput();
