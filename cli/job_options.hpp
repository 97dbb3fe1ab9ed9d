// Options every print job shares, and the steps around a job: profile, host,
// module, output target, and the exit code its outcome maps to.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/host.hpp"
#include "host/module_loader.hpp"
#include "host/output_target.hpp"
#include "host/page_job.hpp"
#include "host/profile.hpp"
#include "host/retry.hpp"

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

// Prints "pinprint: MESSAGE" on standard error.
void reportError(const std::string& message);

// A running job's surroundings, opened in order; each step reports its own
// error.
class JobContext {
  public:
    // Loads and validates the profile (exit 2 on failure).
    static std::unique_ptr<JobContext> create(const JobOptions& options, int* exitCode);

    const host::Profile& profile() const { return profile_; }
    host::Host& host() { return *host_; }
    host::RetryPolicy retryPolicy() const;

    // Loads the module and opens the output; call once all input has been read
    // and checked.
    bool start(int* exitCode);
    // Reports a failed job, or puts the output of a successful one in place; returns the
    // exit code.
    int finish(const host::JobOutcome& outcome);

  private:
    JobContext() = default;

    JobOptions options_;
    host::Profile profile_;
    std::unique_ptr<host::Host> host_;
    host::LoadedModule module_;
    std::unique_ptr<host::OutputTarget> target_;
    std::unique_ptr<host::Sink> flaky_;
};

}  // namespace cli
