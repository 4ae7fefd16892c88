// Where the pointer is in a window, asked of the display server itself, in
// the window's logical pixels: on X11 and Windows; nothing elsewhere (a
// Wayland client cannot ask), nor on Qt's offscreen platform.
//
// On X11 the enter that Qt makes up for the window under a modal dialog as
// the dialog goes carries a place rounded to whole logical pixels, a device
// pixel off at a scale such as 1.5 (QXcbWindow::hide, qxcbwindow.cpp; seen
// with 6.4.2), where the server's own answer is exact; on Windows under
// wine nothing comes at all.
#pragma once

#include <QPointF>

#include <optional>

class QWindow;

std::optional<QPointF> PointerOnServer(QWindow* window);
