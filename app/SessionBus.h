// Qt connects to the D-Bus session bus while it builds the application
// object: its accessibility bridge asks there for the screen readers' bus.
// Where no session bus is named (DBUS_SESSION_BUS_ADDRESS) and none stands
// at its usual place ($XDG_RUNTIME_DIR/bus), as under ssh -X or in a bare X
// session, libdbus starts one of its own ("autolaunch"): dbus-launch writes
// ~/.dbus/session-bus/ and it and a dbus-daemon stay running after the
// program ends. Called before the application object is built, this names
// the session bus as one that cannot be reached in that case, so that Qt
// finds no bus and goes on without the bridge. Elsewhere it does nothing.
#pragma once

void KeepDBusFromStartingASessionBus();
