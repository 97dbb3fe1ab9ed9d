#include "cli/job_options.hpp"

#include <cstdio>

#include "cli/commands.hpp"
#include "host/flaky_sink.hpp"

namespace cli {

void addJobOptions(CLI::App& command, JobOptions& options) {
    command
        .add_option("--profile", options.profile, "Printer profile: a bundled name or a .toml path")
        ->capture_default_str();
    auto* output = command.add_option("-o,--output", options.output, "Output file, - for stdout");
    auto* device = command.add_option("--device", options.device, "Printer device to write to");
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
        ->check(CLI::Range(0.0, 86400.0))
        ->capture_default_str();
    command
        .add_option("--simulate-send-failures", options.simulatedFailureRate,
                    "Testing: each send fails with this probability, 0 <= RATE < 1")
        ->check(CLI::Range(0.0, 0.999999));
}

void reportError(const std::string& message) {
    std::fprintf(stderr, "pinprint: %s\n", message.c_str());
}

std::unique_ptr<JobContext> JobContext::create(const JobOptions& options, int* exitCode) {
    if (options.output.empty() && options.device.empty()) {
        reportError(
            "an output is required: -o OUT (- for standard output) or "
            "--device PATH");
        *exitCode = kExitBadInput;
        return nullptr;
    }
    std::unique_ptr<JobContext> context(new JobContext);
    context->options_ = options;
    host::ProfileError error;
    auto profile = host::loadProfileValue(options.profile, &error);
    if (!profile) {
        reportError(error.message);
        *exitCode = kExitBadInput;
        return nullptr;
    }
    context->profile_ = std::move(*profile);
    context->host_ = std::make_unique<host::Host>(host::HostOptions{options.memory});
    return context;
}

host::RetryPolicy JobContext::retryPolicy() const {
    host::RetryPolicy policy;
    policy.retries = options_.retries;
    policy.timeout = std::chrono::milliseconds(static_cast<long>(options_.timeoutSeconds * 1000));
    return policy;
}

bool JobContext::start(int* exitCode) {
    std::string error;
    module_ = host::LoadedModule::fromLibrary(*host_, host::defaultModulePath(), &error);
    if (!module_) {
        reportError(error);
        *exitCode = kExitBadInput;
        return false;
    }
    target_ = options_.device.empty() ? host::OutputTarget::openFile(options_.output, &error)
                                      : host::OutputTarget::openDevice(options_.device, &error);
    if (!target_) {
        reportError(error);
        *exitCode = options_.device.empty() ? kExitBadInput : kExitPrinterGaveUp;
        return false;
    }
    host::Sink* sink = &target_->sink();
    if (options_.simulatedFailureRate > 0) {
        flaky_ = std::make_unique<host::FlakySink>(*sink, options_.simulatedFailureRate);
        sink = flaky_.get();
    }
    host_->setSink(sink);
    return true;
}

int JobContext::finish(const host::JobOutcome& outcome) {
    if (outcome.kind != host::JobOutcome::Kind::done) {
        reportError(outcome.message);
        return outcome.kind == host::JobOutcome::Kind::badInput ? kExitBadInput
                                                                : kExitPrinterGaveUp;
    }
    std::string error;
    if (!target_->commit(&error)) {
        reportError(error);
        return kExitPrinterGaveUp;
    }
    return kExitDone;
}

}  // namespace cli
