#include "DisplayCheck.h"

#ifdef GBAVIEW_DISPLAY_CHECK

#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct HeldMessage {
  QtMsgType type;
  std::string category, file, function;
  int line;
  QString text;
};

// Messages come from any thread: Qt's X11 event reader logs from its own.
// The lock keeps the held list and the switch back to Qt's handler whole.
std::mutex lock;
QtMessageHandler passOn = nullptr;
bool holding = false;
std::vector<HeldMessage> held;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Qt's xcb and wayland platforms, each in its own words, when no server
// answers at the display.
bool DisplayNotReached(const HeldMessage& message) {
  return message.text.startsWith(QLatin1String("could not connect to display")) ||
         message.text.startsWith(QLatin1String("Failed to create wl_display"));
}

// Which display was tried, as the environment named it.
std::string DisplayComplaint() {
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

// One of Qt's messages on one line, ending as a sentence does.
std::string Sentence(const QString& text) {
  std::string sentence = text.simplified().toStdString();
  if (!sentence.empty() && std::string_view(".!?:").find(sentence.back()) == std::string_view::npos) sentence += '.';
  return sentence;
}

// The one line for a fatal message while Qt builds the application: the
// display, where that is what failed; otherwise Qt's own words, what its
// platform plugin loader said (that a plugin could not be found, or could
// not be loaded) and then the fatal message itself.
std::string Complaint(const QString& fatal) {
  if (std::any_of(held.begin(), held.end(), DisplayNotReached)) return DisplayComplaint();
  std::string cause;
  for (const HeldMessage& message : held) {
    if (message.category == "qt.qpa.plugin") cause += Sentence(message.text) + " ";
  }
  return "gbaview: cannot open the window: " + cause + Sentence(fatal);
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  std::unique_lock guard(lock);
  if (!holding) {
    // Qt's handler is back, and this thread had already taken this one.
    guard.unlock();
    passOn(type, context, text);
    return;
  }
  const auto copy = [](const char* s) { return std::string(s ? s : ""); };
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", Complaint(text).c_str());
    std::fflush(stderr);
    // Qt is half built; leave without running anything more of it.
    std::_Exit(1);
  }
  held.push_back({type, copy(context.category), copy(context.file), copy(context.function),
                  context.line, text});
}

}  // namespace

DisplayCheck::DisplayCheck() {
  const std::lock_guard guard(lock);
  holding = true;
  passOn = qInstallMessageHandler(Hold);
}

void DisplayCheck::Reached() {
  const std::lock_guard guard(lock);
  if (!holding) return;
  qInstallMessageHandler(passOn);
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(message.file.c_str(), message.line, message.function.c_str(),
                                     message.category.c_str());
    passOn(message.type, context, message.text);
  }
  held.clear();
  holding = false;
}

#endif
