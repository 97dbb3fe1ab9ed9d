// Listing devices without DNS-SD. PAPPL 1.3.1 browses for network printers through an avahi
// client that it does not check: without a reachable avahi-daemon, avahi stops the whole
// process on an assertion, from the add-printer web page, the Find-Devices operation and
// the devices sub-command alike. The server program provides PAPPL's device listing, which
// the library reaches through its symbol table, and leaves DNS-SD out of it then: the other
// kinds of device are still listed, and a network printer is named by its address.
#pragma once

namespace app {

// Whether an avahi client can reach avahi-daemon now (over the system's D-Bus, as PAPPL's
// does; DBUS_SYSTEM_BUS_ADDRESS names another bus).
bool avahiDaemonReachable();

}  // namespace app
