// Input as the user gives it on Windows, through the system's own input
// queue (SendInput), and the screen as the system shows it (GDI).
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <string>

#include <windows.h>

namespace windows_input {

// Moves the pointer to a point of the screen, in pixels.
void MoveTo(QPoint screen);
void Click(QPoint screen);
void Press(QPoint screen);
void Release(QPoint screen);
// The wheel turned by delta (120 a notch; less than 0 toward the user).
void Wheel(int delta);
// One key pressed and released, with Shift held where asked.
void Key(WORD virtualKey, bool shift = false);
// Each character as the keyboard would type it.
void Type(const std::wstring& text);

// The screen's pixels in rect, as they are shown now.
QImage Screen(const QRect& rect);

}  // namespace windows_input
