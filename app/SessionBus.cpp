#include "SessionBus.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// libdbus's own rule for the bus at the usual place: a socket of this user's.
bool UserBusStands() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  const std::string path = std::string(runtime) + "/bus";
  struct stat bus {};
  return ::stat(path.c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode) && bus.st_uid == ::getuid();
}

}  // namespace

void KeepDBusFromStartingASessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if ((address && *address) || UserBusStands()) return;
  // A transport that libdbus does not know: the connection fails at once,
  // before anything is started or written.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

#else

void KeepDBusFromStartingASessionBus() {}

#endif
