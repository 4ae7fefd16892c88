// The program's windows as the tests' X server has them, read through the
// tests' own connection to it (Qt's).
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

// The place and size of a window on the screen, its inside alone where a
// window manager has framed it.
QRect Geometry(const QString& window);

// The windows on the screen that the process pid made (that carry its id
// in _NET_WM_PID, as Qt's windows do), top-level and framed ones alike, in
// the order of the window tree.
QStringList ViewableWindowsOf(qint64 pid);

// A window's title (_NET_WM_NAME, as Qt sets it), and whether it bypasses
// any window manager, as popups and tooltips do.
QString TitleOf(const QString& window);
bool OverridesRedirect(const QString& window);

// Whether the keyboard's focus is in window, or in a window within it.
bool HasKeyboardIn(const QString& window);
