#include "cups/filter_setup.hpp"

#include <signal.h>

#include <atomic>

namespace filter {

namespace {

std::atomic<bool> gCancelled{false};

void cancel(int) {
    gCancelled.store(true);
}

}  // namespace

void handleSignals() {
    struct sigaction action {};
    action.sa_handler = cancel;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

bool cancelRequested() {
    return gCancelled.load();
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
