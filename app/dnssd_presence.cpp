/*
 * Lists devices for the command line when DNS-SD is unavailable, through callbacks handed to
 * papplDeviceList. Device URIs go to stdout and messages to stderr, so the list can be piped.
 */
#include "app/dnssd_presence.hpp"

#include <pappl/pappl.h>

#include <algorithm>
#include <cstdio>

#include "app/app_names.hpp"
#include "app/device_listing.hpp"

namespace app {

bool dnssdDaemonRunning() {
    return avahiDaemonReachable();
}

namespace {

bool printDevice(const char* info, const char* uri, const char* id, void* data) {
    std::printf("%s\n", uri);
    // `data` points to the caller's verbose flag. A missing id still prints its indented line,
    // keeping three lines per device.
    if (*static_cast<bool*>(data)) std::printf("    %s\n    %s\n", info, id ? id : "");
    return false;  // go on listing
}

void printError(const char* message, void*) {
    std::fprintf(stderr, "%s: %s\n", kAppName, message);
}

}  // namespace

int listDevicesWithoutDnssd(const std::vector<std::string>& arguments) {
    bool verbose = std::find(arguments.begin(), arguments.end(), "-v") != arguments.end() ||
                   std::find(arguments.begin(), arguments.end(), "--verbose") != arguments.end();
    std::fprintf(stderr, "%s: DNS-SD is off: avahi-daemon is not running\n", kAppName);
    papplDeviceList(PAPPL_DEVTYPE_ALL & ~PAPPL_DEVTYPE_DNS_SD, printDevice, &verbose, printError,
                    nullptr);
    // The result is 0 even when no device was found.
    return 0;
}

}  // namespace app
