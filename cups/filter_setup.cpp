/*
 * Handles what surrounds a filter's job: signals before it, the PPD's profiles for it, and its
 * outcome as log lines and an exit code after it.
 */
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
    // The exit code failed() returns is dropped here; the empty result tells the caller to stop.
    if (!ppd) failed(error);
    return ppd;
}

int reportJob(const host::JobReport& report, const std::string& cancelled) {
    for (const std::string& warning : report.warnings) logLine("WARNING", warning);
    if (report.outcome.kind != host::JobOutcome::Kind::done) {
        logLine("ERROR", report.outcome.message);
    } else if (report.outcome.stopped) {
        logLine("INFO", cancelled);
    }
    // The status depends on the kind alone, so a cancelled job whose kind is done still exits as
    // done.
    return host::exitStatus(host::kFilterExitStatuses, report.outcome.kind);
}

}  // namespace filter
