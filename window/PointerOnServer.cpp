#include "PointerOnServer.h"

#include <QGuiApplication>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

std::optional<QPointF> PointerOnServer(QWindow* window) {
#if QT_CONFIG(xcb)
  // Only on Qt's X11 platform: others may answer for X11 too (offscreen).
  if (QGuiApplication::platformName() != QLatin1String("xcb") || !window || !window->handle()) return std::nullopt;
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* const connection = x11 ? x11->connection() : nullptr;
  if (!connection) return std::nullopt;
  const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
      xcb_query_pointer_reply(connection, xcb_query_pointer(connection, static_cast<xcb_window_t>(window->winId())),
                              nullptr),
      &std::free);
  if (!reply || !reply->same_screen) return std::nullopt;
  return QPointF(reply->win_x, reply->win_y) / window->devicePixelRatio();
#else
  Q_UNUSED(window);
  return std::nullopt;
#endif
}
