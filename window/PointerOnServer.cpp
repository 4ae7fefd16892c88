/*
 * The build picks one way of asking, the run checks that Qt's platform matches it, and a failed
 * step gives nothing rather than a made-up place.
 */
#include "PointerOnServer.h"

#include <QGuiApplication>
#include <QWindow>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

std::optional<QPointF> PointerOnServer(QWindow* window) {
  // Tested before winId(), which would itself create a platform window that is not there yet.
  if (!window || !window->handle()) return std::nullopt;
#if defined(Q_OS_WIN)
  if (QGuiApplication::platformName() != QLatin1String("windows")) return std::nullopt;
  POINT at;
  const auto hwnd = reinterpret_cast<HWND>(window->winId());
  if (!::GetCursorPos(&at) || !::ScreenToClient(hwnd, &at)) return std::nullopt;
  // Divided as floating point to keep the exact device pixel: 301 at scale 1.5 gives about 200.67,
  // not 201.
  return QPointF(at.x, at.y) / window->devicePixelRatio();
#elif QT_CONFIG(xcb)
  // Only on Qt's X11 platform: the offscreen one answers for X11 too.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* const connection = x11 ? x11->connection() : nullptr;
  if (!connection) return std::nullopt;
  // Waits for the server's answer; the reply is malloc'ed, hence free, and null on an error.
  const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
      xcb_query_pointer_reply(connection, xcb_query_pointer(connection, static_cast<xcb_window_t>(window->winId())),
                              nullptr),
      &std::free);
  // With the pointer on another X screen win_x and win_y are zero, which would pass for the
  // window's corner.
  if (!reply || !reply->same_screen) return std::nullopt;
  return QPointF(reply->win_x, reply->win_y) / window->devicePixelRatio();
#else
  return std::nullopt;
#endif
}
