/*
 * Puts the shared print flags on a subcommand, turns their parsed values into the job runner's
 * settings, and reports errors and finished jobs. CLI11 writes straight into the JobOptions and
 * PageOptions it is given, so those objects must outlive the parse; runnerOptions copies from them
 * afterwards and refuses a job without a destination. Messages go out through reportError, and
 * reportJob turns a finished job into an exit code, leaving a job ended by a signal to
 * reportStopped.
 */
#include "cli/job_options.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "cli/commands.hpp"
#include "host/job/exit_status.hpp"
#include "host/job/stop_signal.hpp"
#include "host/runtime/message_line.hpp"

namespace cli {

namespace {

// CLI11's ranges let NaN through (it compares false with both ends).
const CLI::Validator kFinite(
    [](std::string& text) {
        double value = 0;
        // Text that is not a number passes here and is left to the range check that follows. An
        // empty result means the value is accepted, so "nan" is refused and "60" goes on.
        if (CLI::detail::lexical_cast(text, value) && !std::isfinite(value)) {
            return "'" + text + "' is not a finite number";
        }
        return std::string();
    },
    "FINITE");

}  // namespace

void addJobOptions(CLI::App& command, JobOptions& options) {
    command
        .add_option("--profile", options.profile, "Printer profile: a bundled name or a .toml path")
        ->capture_default_str();
    auto* output = command.add_option("-o,--output", options.output, "Output file, - for stdout");
    auto* device = command.add_option("--device", options.device, "Printer device to write to");
    // Giving both is a usage error, so the runner gets at most one destination from the command
    // line.
    output->excludes(device);
    command.add_option("--memory", options.memory, "Memory budget of the host in bytes")
        ->check(CLI::Range(1u, 0xFFFFFFFFu))
        ->capture_default_str();
    command.add_option("--retries", options.retries, "Failures of one send before giving up")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    command
        .add_option("--timeout", options.timeoutSeconds,
                    "Seconds the printer may take nothing before the job gives up")
        ->check(kFinite)
        ->check(CLI::Range(0.0, 86400.0))
        ->capture_default_str();
    // The range includes both its ends, so 0.999999 serves as the upper limit to keep out a rate
    // of 1.
    command
        .add_option("--simulate-send-failures", options.simulatedFailureRate,
                    "Testing: each send fails with this probability, 0 <= RATE < 1")
        ->check(kFinite)
        ->check(CLI::Range(0.0, 0.999999));
}

bool runnerOptions(const JobOptions& options, host::JobRunnerOptions* runner) {
    if (options.output.empty() && options.device.empty()) {
        reportError(
            "an output is required: -o OUT (- for standard output) or "
            "--device PATH");
        return false;
    }
    runner->profile = options.profile;
    runner->output = options.output;
    runner->device = options.device;
    runner->memory = options.memory;
    // The timeout set next turns 0.0004 seconds into 1 ms, while 0 stays 0.
    runner->retry.retries = options.retries;
    // Whole milliseconds, rounded up so that a short timeout is not taken as none.
    runner->retry.timeout = std::chrono::ceil<std::chrono::milliseconds>(
        std::chrono::duration<double>(options.timeoutSeconds));
    runner->simulatedFailureRate = options.simulatedFailureRate;
    // The function itself is handed over, not its result, so that the runner can ask again while
    // the job runs.
    runner->stopRequested = host::stopSignalled;
    return true;
}

void addPageOptions(CLI::App& command, PageOptions& options) {
    // The range is that of the 16-bit field the value is stored in.
    command.add_option("--variant", options.variant, "Configuration key set (0 or other)")
        ->check(CLI::Range(0, 65535));
    command.add_flag("--no-form-feed", options.noFormFeed, "Do not eject the page at its end");
}

bool runnerOptions(const JobOptions& options, const PageOptions& page,
                   host::JobRunnerOptions* runner) {
    // On failure the error is already reported and the page settings stay untouched.
    if (!runnerOptions(options, runner)) return false;
    runner->variant = page.variant;
    runner->formFeed = !page.noFormFeed;
    return true;
}

bool setPrintOptions(std::span<const FlagValue> flags, host::PrintOptions* options) {
    for (const FlagValue& given : flags) {
        if (given.value.empty()) continue;
        std::string reason;
        // Options set before a bad value keep their new values, so the caller should drop them all
        // on false.
        if (!host::setPrintOption(*options, given.option, given.value, &reason)) {
            reportError(host::printOptionMessage(given.flag, given.value, reason));
            return false;
        }
    }
    return true;
}

void reportError(const std::string& message) {
    host::printMessageLine(stderr, "pinprint", message);
}

int reportStopped(const std::string& what) {
    const int signal = host::stopSignalNumber();
    reportError(std::string(host::stoppedBySignal(signal)) + ": " + what);
    return host::commandExitStatusAfterSignal(signal);
}

int reportJob(const host::JobReport& report) {
    for (const std::string& warning : report.warnings) reportError("warning: " + warning);
    // A failure outranks a stop. A done job counts as stopped only when a signal was also seen;
    // otherwise its kind alone decides the exit code.
    if (report.outcome.kind != host::JobOutcome::Kind::done) {
        reportError(report.outcome.message);
    } else if (report.outcome.stopped && host::stopSignalled()) {
        return reportStopped("the job stopped after the pass in progress");
    }
    return host::exitStatus(host::kCommandExitStatuses, report.outcome.kind);
}

}  // namespace cli
