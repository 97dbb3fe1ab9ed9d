// pinprint-app: an IPP Everywhere printer application for ESC/P dot-matrix printers, one
// printer per device with a bundled profile as its driver. PAPPL's standard sub-commands:
// server, add, delete, modify, status, jobs, submit, cancel, shutdown and the rest.
#include <pappl/pappl.h>

#include <csignal>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/profile_driver.hpp"
#include "app/system_setup.hpp"

int main(int argc, char* argv[]) {
    // A worker that ended early shows up as a failed send, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::string> arguments =
        app::translateArguments(std::vector<std::string>(argv, argv + argc));
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    std::vector<pappl_pr_driver_t> drivers = app::profileDrivers();
    return papplMainloop(static_cast<int>(arguments.size()), pointers.data(), PINPRINT_VERSION,
                         "pinprint: ESC/P dot-matrix printers", static_cast<int>(drivers.size()),
                         drivers.data(), nullptr, app::driverCallback, nullptr, nullptr,
                         app::createSystem, nullptr, &drivers);
}
