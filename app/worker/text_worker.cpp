/*
 * Runs a text job by giving the prepared runner the input descriptor as its only file.
 */
#include <unistd.h>

#include "app/worker/privileges.hpp"
#include "app/worker/worker_jobs.hpp"
#include "host/job/stop_signal.hpp"
#include "host/print/print_text.hpp"

namespace app {

host::JobReport runTextJob(const std::string& profile, int inputFd,
                           const host::PrintOptions& options) {
    host::JobRunner runner(workerRunnerOptions(profile));
    if (auto failed = prepareWorker(runner)) return *failed;
    host::PrintOptions job = options;
    job.files.assign(1, {"the job's text", std::nullopt, inputFd});
    // A stop test set by the caller is kept; only an unset one falls back to the stop signal.
    if (!job.stopRequested) job.stopRequested = host::stopSignalled;
    return host::printTextInput(runner, job);
}

}  // namespace app
