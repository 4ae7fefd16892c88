#include "DisplayCheck.h"

#ifdef GBAVIEW_DISPLAY_CHECK

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct HeldMessage {
  QtMsgType type;
  std::string category, file, function;
  int line;
  QString text;
};

QtMessageHandler passOn = nullptr;
std::vector<HeldMessage> held;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The one line: which display was tried, as the environment named it.
std::string Complaint() {
  if (Variable("DISPLAY").empty() && Variable("WAYLAND_DISPLAY").empty()) {
    return "gbaview: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  }
  std::string tried;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const std::string value = Variable(name);
    if (!value.empty()) tried += (tried.empty() ? "" : ", ") + std::string(name) + "=" + value;
  }
  return "gbaview: cannot open the window: the display cannot be reached (" + tried + ")";
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", Complaint().c_str());
    std::fflush(stderr);
    // Qt is half built; leave without running anything more of it.
    std::_Exit(1);
  }
  const auto copy = [](const char* s) { return std::string(s ? s : ""); };
  held.push_back({type, copy(context.category), copy(context.file), copy(context.function),
                  context.line, text});
}

}  // namespace

DisplayCheck::DisplayCheck() { passOn = qInstallMessageHandler(Hold); }

void DisplayCheck::Reached() {
  if (!passOn) return;
  qInstallMessageHandler(passOn);
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(message.file.c_str(), message.line, message.function.c_str(),
                                     message.category.c_str());
    passOn(message.type, context, message.text);
  }
  held.clear();
  passOn = nullptr;
}

#endif
