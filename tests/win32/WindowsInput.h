// Input as the user gives it on Windows, through the system's own input
// queue (SendInput), and the screen as the system shows it (GDI).
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <string>

#include <QWidget>

#include <windows.h>

namespace windows_input {

// Moves the pointer to a point of the screen, in pixels.
void MoveTo(QPoint screen);
void Click(QPoint screen);
void Press(QPoint screen);
void Release(QPoint screen);
// The wheel turned by delta (120 a notch; less than 0 toward the user).
void Wheel(int delta);
// The sideways wheel turned by delta (120 a notch; less than 0 to the left).
void SidewaysWheel(int delta);
// One key pressed and released, with Shift and Control held where asked.
void Key(WORD virtualKey, bool shift = false, bool control = false);
// A key held down, or let go.
void Hold(WORD virtualKey, bool down);
// Each character as the keyboard would type it.
void Type(const std::wstring& text);

// A point of a widget on the screen, in the system's own pixels: at a
// display scale those are not Qt's logical ones.
QPoint OnScreen(const QWidget* widget, QPointF at);

// The screen's pixels in rect, as they are shown now.
QImage Screen(const QRect& rect);

}  // namespace windows_input
