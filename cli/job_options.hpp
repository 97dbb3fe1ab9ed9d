// The options every print command shares, turned into the job runner's options, and the
// report of a finished job: its messages on standard error and its exit code.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <span>
#include <string>

#include "host/job/job_runner.hpp"
#include "host/print/print_option.hpp"

namespace cli {

struct JobOptions {
    std::string profile = host::kDefaultProfileStem;
    std::string output;  // -o: a file, or "-" for standard output
    std::string device;  // --device: a printer device node
    std::uint32_t memory = host::kDefaultMemoryBudget;
    int retries = 20;
    double timeoutSeconds = 60;
    double simulatedFailureRate = 0;
};

// Adds --profile, -o, --device, --memory, --retries, --timeout,
// --simulate-send-failures.
void addJobOptions(CLI::App& command, JobOptions& options);

// The runner's options; false after reporting the error when no output was named.
bool runnerOptions(const JobOptions& options, host::JobRunnerOptions* runner);

// What the commands that print whole pages (print, draw) add: the configuration key set the
// module reads, and whether the last page is ejected.
struct PageOptions {
    std::uint16_t variant = 0;
    bool noFormFeed = false;
};

// Adds --variant and --no-form-feed.
void addPageOptions(CLI::App& command, PageOptions& options);
// The runner's options with the page options applied; false as runnerOptions.
bool runnerOptions(const JobOptions& options, const PageOptions& page,
                   host::JobRunnerOptions* runner);

// A print option as the command line gives it: its flag and its value, "" when not given.
struct FlagValue {
    const char* flag;
    host::PrintOption option;
    std::string value;
};

// Sets each given flag's option, in order; false after reporting the first bad value
// ("--dither x: choose fs, ordered or threshold").
bool setPrintOptions(std::span<const FlagValue> flags, host::PrintOptions* options);

// Prints "pinprint: MESSAGE" on standard error as one line, control bytes escaped.
void reportError(const std::string& message);

// Reports a job stopped by SIGINT or SIGTERM ("interrupted: WHAT"); returns the exit code
// a shell gives a process the signal ended.
int reportStopped(const std::string& what);

// Prints the report's warnings and its error, if any; returns the exit code.
int reportJob(const host::JobReport& report);

}  // namespace cli
