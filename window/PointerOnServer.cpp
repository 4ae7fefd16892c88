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
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !window || !window->handle()) return std::nullopt;
  xcb_connection_t* const connection = x11->connection();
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
