#include <unistd.h>

#include "app/worker/privileges.hpp"
#include "app/worker/worker_jobs.hpp"
#include "host/job/stop_signal.hpp"
#include "host/print/print_job.hpp"

namespace app {

host::JobReport runPrintJob(const std::string& profile, int inputFd,
                            const host::PrintOptions& options) {
    host::JobRunner runner(workerRunnerOptions(profile));
    if (auto failed = prepareWorker(runner)) return *failed;
    host::PrintOptions job = options;
    // Each copy reads the document from its start: the input is the spooled file itself.
    job.files.assign(1, {"the job's document", std::nullopt, inputFd});
    if (!job.stopRequested) job.stopRequested = host::stopSignalled;
    return host::printPictures(runner, job);
}

}  // namespace app
