// pinprint-app: an IPP Everywhere printer application for ESC/P dot-matrix printers, one
// printer per device with a bundled profile as its driver. PAPPL's standard sub-commands:
// server, add, delete, modify, status, jobs, submit, cancel, shutdown and the rest.
#include <pappl/pappl.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_names.hpp"
#include "app/command_line.hpp"
#include "app/dnssd_presence.hpp"
#include "app/printer_description.hpp"
#include "app/profile_driver.hpp"
#include "app/server_socket.hpp"
#include "app/system_setup.hpp"

int main(int argc, char* argv[]) {
    // A worker that ended early shows up as a failed send, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::string> arguments =
        app::translateArguments(std::vector<std::string>(argv, argv + argc));
    const std::string socket = app::serverSocketPath();
    if (!app::modifyIsHonoured(arguments)) return 1;
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    // A second server would take the socket over from the one running, and the sub-commands
    // with it: one of its own comes with SNAP_COMMON=FOLDER.
    const bool server = arguments.size() > 1 && arguments[1] == "server";
    if (server && app::serverAnswersOn(socket)) {
        std::fprintf(stderr,
                     "%s: a server already runs on %s; give this one a folder of its own "
                     "with SNAP_COMMON=FOLDER\n",
                     app::kAppName, socket.c_str());
        return 1;
    }

    // PAPPL's own listing stops on an assertion of avahi's when its daemon is not running.
    if (arguments.size() > 1 && arguments[1] == "devices" && !app::dnssdDaemonRunning()) {
        return app::listDevicesWithoutDnssd(arguments);
    }

    std::vector<pappl_pr_driver_t> drivers = app::profileDrivers();
    const int status = papplMainloop(
        static_cast<int>(arguments.size()), pointers.data(), PINPRINT_VERSION,
        "pinprint: ESC/P dot-matrix printers", static_cast<int>(drivers.size()), drivers.data(),
        nullptr, app::driverCallback, nullptr, nullptr, app::createSystem, nullptr, &drivers);
    if (server) ::unlink(socket.c_str());  // PAPPL leaves it behind
    // The server sees a shutdown request when its loop next wakes, which may be half a
    // minute away: a connection wakes it at once.
    const bool shutdown = arguments.size() > 1 && arguments[1] == "shutdown";
    if (shutdown && status == 0) app::serverAnswersOn(socket);
    return status;
}
