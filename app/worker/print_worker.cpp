#include <unistd.h>

#include "app/worker/privileges.hpp"
#include "app/worker/worker_jobs.hpp"
#include "host/job/stop_signal.hpp"
#include "host/print/print_job.hpp"

namespace app {

host::JobReport runPrintJob(const std::string& profile, int inputFd, const PrintRequest& request) {
    host::JobRunner runner(workerRunnerOptions(profile));
    if (auto failed = prepareWorker(runner)) return *failed;
    host::PrintOptions options;
    // Each copy reads the document from its start: the input is the spooled file itself.
    for (int copy = 0; copy < request.copies; ++copy) {
        options.files.push_back({"the job's document", std::nullopt, inputFd});
    }
    options.pdfPages = request.pages;
    options.render = request.render;
    options.placement.scaling = request.scaling;
    options.stopRequested = request.stopRequested ? request.stopRequested : host::stopSignalled;
    return host::printPictures(runner, options);
}

}  // namespace app
