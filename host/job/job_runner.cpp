/*
 * Carries one job from plain options to a finished output. prepare() settles what can be checked
 * before any input is read, and start() calls it if needed, then connects module, host and output.
 * A failure in either fills the JobReport and ends the run before the job is called. Otherwise
 * run() hands the job a JobContext, looks for host memory still held, and commits the output. The
 * run() that takes pages wraps them in a callable and follows the same path.
 */
#include "host/job/job_runner.hpp"

#include <utility>

#include "host/job/stop_signal.hpp"
#include "host/runtime/copying_sink.hpp"
#include "host/runtime/flaky_sink.hpp"

namespace host {

namespace {

JobReport failed(JobOutcome::Kind kind, std::string message) {
    JobReport report;
    report.outcome.kind = kind;
    report.outcome.message = std::move(message);
    return report;
}

}  // namespace

PageJobOptions JobContext::pageJobOptions() const {
    PageJobOptions pageOptions;
    pageOptions.variant = options.variant;
    pageOptions.formFeed = options.formFeed;
    pageOptions.retry = options.retry;
    pageOptions.stopRequested = options.stopRequested;
    return pageOptions;
}

JobRunner::JobRunner(JobRunnerOptions options) : options_(std::move(options)) {}

JobRunner::~JobRunner() = default;

bool JobRunner::prepare(JobReport* report) {
    if (prepared_) return true;
    // Equal emptiness means that both were named or neither was, so exactly one gets past.
    if (options_.output.empty() == options_.device.empty()) {
        *report = failed(JobOutcome::Kind::badInput,
                         "name one output: an output file (- for standard output) or a device");
        return false;
    }
    // With a device named, output is empty and passes here. openFile() classifies the path again
    // in start(), so a path that changed in between is still judged.
    if (OutputError outputError; OutputTarget::refusesFile(options_.output, &outputError)) {
        *report = failed(JobOutcome::Kind::badInput, outputError.message);
        return false;
    }
    ProfileError error;
    auto profile = loadProfileValue(options_.profile, &error);
    if (!profile) {
        *report = failed(JobOutcome::Kind::badInput, error.message);
        return false;
    }
    profile_ = std::move(*profile);
    host_ = std::make_unique<Host>(HostOptions{options_.memory});
    // Set last, so a prepare() that failed can be called again and starts from the top.
    prepared_ = true;
    return true;
}

bool JobRunner::start(JobReport* report) {
    if (!prepare(report)) return false;
    if (ran_) {
        *report = failed(JobOutcome::Kind::badInput, "a job runner runs one job");
        return false;
    }
    // Set before the module and the output are opened, so a start that fails there uses the runner
    // up too; a failed prepare() does not.
    ran_ = true;
    std::string error;
    const std::string modulePath =
        options_.modulePath.empty() ? defaultModulePath() : options_.modulePath;
    module_ = LoadedModule::fromLibrary(*host_, modulePath, &error);
    if (!module_) {
        *report = failed(JobOutcome::Kind::badInput, error);
        return false;
    }
    OutputError outputError;
    target_ = options_.device.empty() ? OutputTarget::openFile(options_.output, &outputError)
                                      : OutputTarget::openDevice(options_.device, &outputError);
    if (!target_) {
        *report = failed(
            outputError.printerUnreachable ? JobOutcome::Kind::gaveUp : JobOutcome::Kind::badInput,
            outputError.message);
        return false;
    }
    // A partly taken send waits as long as a busy printer may take nothing.
    target_->sink().setStallLimit(options_.retry.timeout);
    // Each wrapper goes around the sink built so far: with both in use, the host writes to the
    // copying sink, above the flaky one, above the target. Members own all three because the host
    // is given a bare pointer that is used after start() returns.
    Sink* sink = &target_->sink();
    if (options_.simulatedFailureRate > 0) {
        flaky_ = std::make_unique<FlakySink>(*sink, options_.simulatedFailureRate);
        sink = flaky_.get();
    }
    if (options_.streamCopy != nullptr) {
        copying_ = std::make_unique<CopyingSink>(*sink, *options_.streamCopy);
        sink = copying_.get();
    }
    host_->setSink(sink);
    return true;
}

JobReport JobRunner::run(std::span<PageSource* const> pages) {
    return run([pages](JobContext& context) {
        PageJob job(context.host, context.profile, context.pageJobOptions());
        return job.print(pages);
    });
}

JobReport JobRunner::run(const Job& job) {
    const JobInProgress inProgress;
    JobReport report;
    if (!start(&report)) return report;
    JobContext context{*host_, profile_, options_, report.warnings};
    report.outcome = job(context);
    // Every page closes its device, so nothing the module or the job took may be left.
    if (const HeldMemory held = host_->memory().held(); !held.none()) {
        report.warnings.push_back("the job ended holding " + held.describe() + " of host memory");
    }
    if (report.outcome.kind != JobOutcome::Kind::done) return report;
    // A file is not put in place with part of the job; standard output and a printer have
    // the stopped page's end.
    if (report.outcome.stopped && options_.device.empty() && options_.output != "-") return report;
    std::string error;
    // Without a temporary (standard output, a device, a FIFO) this succeeds at once. The early
    // returns above skip it, which leaves a temporary for the target's destructor to delete.
    if (!target_->commit(&error)) {
        report.outcome.kind = JobOutcome::Kind::gaveUp;
        report.outcome.message = error;
    }
    return report;
}

}  // namespace host
