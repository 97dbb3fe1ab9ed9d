// Whether DNS-SD can work at all: PAPPL announces printers through avahi-daemon, and without
// it logs an error for every announcement (and its device listing stops on an assertion).
#pragma once

#include <string>
#include <vector>

namespace app {

// True when an avahi client reaches avahi-daemon (app/device_listing).
bool dnssdDaemonRunning();

// The devices sub-command without DNS-SD: the devices of every other kind, one URI a line
// (with -v, their description and IEEE-1284 id below it), after one line saying so.
int listDevicesWithoutDnssd(const std::vector<std::string>& arguments);

}  // namespace app
