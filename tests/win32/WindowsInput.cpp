/*
 * Sends mouse and keyboard input to Windows and reads the screen back as an image. Pointer and
 * KeyInput fill INPUT records, which Send hands to SendInput in the order given. Nothing is
 * remembered between calls, so a button or key put down by Press or Hold stays down until the
 * caller sends its release. OnScreen turns a place in a widget into the screen pixels that the
 * pointer functions take.
 */
#include "WindowsInput.h"

#include <vector>

#include <QtMath>

namespace windows_input {

namespace {

void Send(std::vector<INPUT> inputs) {
  ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Absolute pointer positions run from 0 to 65535 across the primary screen;
// the system takes pixel position * size / 65536, rounded down, so the
// position is rounded up here.
LONG Absolute(int pixel, int size) {
  // At 1920 wide, pixel 100 gives 3414, and 3414 * 1920 / 65536 is 100 again; 3413 would land on
  // 99. The product needs 64 bits from pixel 32768 on.
  return static_cast<LONG>((static_cast<long long>(pixel) * 65536 + size - 1) / size);
}

INPUT Pointer(QPoint screen, DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = Absolute(screen.x(), ::GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = Absolute(screen.y(), ::GetSystemMetrics(SM_CYSCREEN));
  // Button events carry their position too, so each happens at its own point wherever the pointer
  // was.
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  return input;
}

INPUT KeyInput(WORD virtualKey, WORD scan, DWORD flags) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = scan;
  input.ki.dwFlags = flags;
  return input;
}

// Keys that Windows counts as extended: without the flag the arrows and
// the keys above them would come from the number pad.
DWORD Extended(WORD virtualKey) {
  switch (virtualKey) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
    case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
    case VK_INSERT: case VK_DELETE:
      return KEYEVENTF_EXTENDEDKEY;
    default:
      return 0;
  }
}

}  // namespace

// Through the input queue alone: SetCursorPos as well would make wine warp
// the X pointer, whose move can come back to the program after later ones.
void MoveTo(QPoint screen) { Send({Pointer(screen, 0)}); }

void Press(QPoint screen) { Send({Pointer(screen, MOUSEEVENTF_LEFTDOWN)}); }
void Release(QPoint screen) { Send({Pointer(screen, MOUSEEVENTF_LEFTUP)}); }

void Click(QPoint screen) {
  MoveTo(screen);
  // Down and up go in one SendInput call, so no other input comes between them.
  Send({Pointer(screen, MOUSEEVENTF_LEFTDOWN), Pointer(screen, MOUSEEVENTF_LEFTUP)});
}

static void WheelOf(DWORD flag, int delta) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  // A negative delta keeps its bits in the unsigned field: -120 becomes 0xFFFFFF88.
  input.mi.mouseData = static_cast<DWORD>(delta);
  input.mi.dwFlags = flag;
  Send({input});
}

void Wheel(int delta) { WheelOf(MOUSEEVENTF_WHEEL, delta); }
void SidewaysWheel(int delta) { WheelOf(MOUSEEVENTF_HWHEEL, delta); }

void Key(WORD virtualKey, bool shift, bool control) {
  const auto scan = static_cast<WORD>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  const DWORD extended = Extended(virtualKey);
  std::vector<INPUT> inputs;
  const auto shiftScan = static_cast<WORD>(::MapVirtualKeyW(VK_SHIFT, MAPVK_VK_TO_VSC));
  const auto controlScan = static_cast<WORD>(::MapVirtualKeyW(VK_CONTROL, MAPVK_VK_TO_VSC));
  // Modifiers go down before the key and up after it, in reverse order, so both of the key's
  // events fall inside them.
  if (control) inputs.push_back(KeyInput(VK_CONTROL, controlScan, 0));
  if (shift) inputs.push_back(KeyInput(VK_SHIFT, shiftScan, 0));
  inputs.push_back(KeyInput(virtualKey, scan, extended));
  inputs.push_back(KeyInput(virtualKey, scan, extended | KEYEVENTF_KEYUP));
  if (shift) inputs.push_back(KeyInput(VK_SHIFT, shiftScan, KEYEVENTF_KEYUP));
  if (control) inputs.push_back(KeyInput(VK_CONTROL, controlScan, KEYEVENTF_KEYUP));
  Send(std::move(inputs));
}

void Hold(WORD virtualKey, bool down) {
  const auto scan = static_cast<WORD>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  Send({KeyInput(virtualKey, scan, down ? 0 : KEYEVENTF_KEYUP)});
}

QPoint OnScreen(const QWidget* widget, QPointF at) {
  const QWidget* window = widget->window();
  POINT client{0, 0};
  ::ClientToScreen(reinterpret_cast<HWND>(window->winId()), &client);
  // Only the offset inside the window is logical and needs scaling. At scale 1.5, a widget at (10,
  // 20) and a point (5, 5) in it give (22.5, 37.5), floored to (22, 37).
  const QPointF device = (QPointF(widget->mapTo(window, QPoint(0, 0))) + at) * window->devicePixelRatio();
  return QPoint(client.x, client.y) + QPoint(qFloor(device.x()), qFloor(device.y()));
}

void Type(const std::wstring& text) {
  std::vector<INPUT> inputs;
  for (const wchar_t c : text) {
    // With KEYEVENTF_UNICODE the virtual key is 0 and the scan field holds a UTF-16 unit, so the
    // keyboard layout plays no part.
    inputs.push_back(KeyInput(0, c, KEYEVENTF_UNICODE));
    inputs.push_back(KeyInput(0, c, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP));
  }
  Send(std::move(inputs));
}

QImage Screen(const QRect& rect) {
  QImage image(rect.size(), QImage::Format_RGB32);
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = rect.width();
  info.bmiHeader.biHeight = -rect.height();  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Kept to be selected again at the end: a bitmap cannot be deleted while a device context holds
  // it.
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, rect.width(), rect.height(), screen, rect.x(), rect.y(), SRCCOPY);
  ::GdiFlush();
  for (int y = 0; y < rect.height(); ++y) {
    // Rows of 32-bit pixels have no padding. The memory belongs to the bitmap, so it is read after
    // GdiFlush and before DeleteObject.
    const auto* row = static_cast<const QRgb*>(bits) + static_cast<std::size_t>(y) * rect.width();
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    // GDI does not fill the top byte, which Format_RGB32 wants as 0xFF.
    for (int x = 0; x < rect.width(); ++x) out[x] = row[x] | 0xFF000000u;
  }
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return image;
}

}  // namespace windows_input
