// The job runner: the one way every front end (the pinprint command, the CUPS filters, the
// printer application) drives the module. It takes plain options, sets up the profile, the
// host, the module and the output, runs the job and puts the output in place, and returns
// how the job ended with its messages as values; printing them and choosing an exit code is
// the front end's business.
//
//     host::JobRunner runner(options);
//     host::JobReport report;
//     if (!runner.prepare(&report)) return report;    // the profile is unusable
//     ...read and check the input against runner.profile()...
//     report = runner.run(pages);                     // or runner.run(callable)
//
// Steps and what a failure of each means (JobOutcome::Kind):
//   prepare  no output named, an output file that is a folder, or a
//            profile that cannot be loaded                                 badInput
//   run      the module cannot be loaded                                   badInput
//            the output file cannot be created                             badInput
//            the device (or a FIFO, device or socket given as the
//            output file) cannot be opened                                 gaveUp
//            the job itself: bad input or a printer that gave up           as the job says
//            the finished output file cannot be put in place               gaveUp
// A job that does not end done, or that a stop ended, leaves an existing output file as it
// was. A job that ends
// still holding host memory (a leak: every page releases what it took) is warned about.
//
// One runner runs one job, and a process runs one job at a time: the host and the module
// keep one state each.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/job/job_outcome.hpp"
#include "host/job/output_target.hpp"
#include "host/job/page_job.hpp"
#include "host/job/retry.hpp"
#include "host/profile/profile.hpp"
#include "host/runtime/host.hpp"
#include "host/runtime/module_loader.hpp"

namespace host {

struct JobRunnerOptions {
    std::string profile = kDefaultProfileStem;  // a bundled profile's name or a .toml path
    // Exactly one of output and device: a file ("-" for standard output), written to a
    // temporary and put in place when the job is done; or a printer device, written to
    // as the job goes.
    std::string output;
    std::string device;
    std::uint32_t memory = kDefaultMemoryBudget;  // the host's memory budget in bytes
    RetryPolicy retry;                            // for a printer that is busy
    std::uint16_t variant = 0;                    // the configuration key set
    bool formFeed = true;                         // eject each graphics page, the last text page
    double simulatedFailureRate = 0;              // testing: refuse each send with this probability
    std::string modulePath;  // the module's shared library; empty: defaultModulePath()
    // Asked at the jobs' stopping points (a signal to the command): once true, the page in
    // progress ends after its pass, with its trailer and form feed, and no more is printed.
    std::function<bool()> stopRequested;
    std::string* streamCopy = nullptr;  // when set, every byte the output took is added here
};

struct JobReport {
    JobOutcome outcome;
    std::vector<std::string> warnings;  // one line each, in the order they arose
};

// What a job given as a callable works with; valid while the callable runs.
struct JobContext {
    Host& host;  // the module is loaded and the host's sink is the output
    const Profile& profile;
    const JobRunnerOptions& options;
    std::vector<std::string>& warnings;  // the callable adds its warnings here

    // The page job's options from the runner's (variant, form feed, retry policy).
    PageJobOptions pageJobOptions() const;
};

class JobRunner {
  public:
    using Job = std::function<JobOutcome(JobContext&)>;

    explicit JobRunner(JobRunnerOptions options);
    ~JobRunner();
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    // Checks that one output is named and that it is not a folder, loads the profile and
    // makes the host. Call it before
    // reading the input, which may depend on the profile; false with `report` set when it
    // fails. run() prepares when this was not called.
    bool prepare(JobReport* report);
    // Valid after a successful prepare().
    const Profile& profile() const { return profile_; }
    Host& host() { return *host_; }

    // Loads the module, opens the output, runs the job and puts the output in place.
    // The pages may be made with host() before this; they are drawn strip by strip.
    JobReport run(std::span<PageSource* const> pages);
    // The same for any job, e.g. the text job or pages that arrive one at a time.
    JobReport run(const Job& job);

  private:
    bool start(JobReport* report);

    JobRunnerOptions options_;
    bool prepared_ = false;
    bool ran_ = false;
    Profile profile_;
    std::unique_ptr<Host> host_;
    LoadedModule module_;
    std::unique_ptr<OutputTarget> target_;
    std::unique_ptr<Sink> flaky_;
    std::unique_ptr<Sink> copying_;
};

}  // namespace host
