#include "cups/filter_setup.hpp"

#include <signal.h>

#include "host/job/stop_signal.hpp"

namespace filter {

void handleSignals() {
    host::stopOnSigterm();
    ::signal(SIGPIPE, SIG_IGN);
}

int failed(const std::string& message) {
    logLine("ERROR", message);
    return kExitFailed;
}

std::optional<host::PpdProfiles> readPpd(const FilterArguments& arguments) {
    if (arguments.ppd.empty()) {
        failed("no PPD: $PPD is not set");
        return std::nullopt;
    }
    std::string error;
    auto ppd = host::PpdProfiles::read(arguments.ppd, &error);
    if (!ppd) failed(error);
    return ppd;
}

}  // namespace filter
