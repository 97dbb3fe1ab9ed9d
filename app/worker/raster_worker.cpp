#include <climits>

#include "app/worker/privileges.hpp"
#include "app/worker/raster_input.hpp"
#include "app/worker/raster_pages.hpp"
#include "app/worker/worker_jobs.hpp"
#include "host/cups/raster_job.hpp"
#include "host/job/stop_signal.hpp"

namespace app {

namespace {

// Sends are gathered into writes of PIPE_BUF bytes, a few hundred a page rather than
// thousands, and no more: the pipe to the application takes such a write whole or refuses
// it, so a printer that stalls is still seen as refused sends, repeated for as long as the
// job's retries allow, and a cancelled job holds back little.
constexpr std::size_t kWorkerOutputBuffer = PIPE_BUF;

}  // namespace

host::JobReport runRasterJob(const std::string& profile, int inputFd) {
    host::JobRunner runner(workerRunnerOptions(profile));
    if (auto failed = prepareWorker(runner)) return *failed;
    RasterInput input(inputFd);
    RasterPages pages(input, host::stopSignalled);

    return runner.run([&](host::JobContext& context) {
        host::PageJobOptions pageOptions = context.pageJobOptions();
        pageOptions.stopRequested = host::stopSignalled;
        host::RasterJobReports reports;
        reports.warning = [&](const std::string& message) { context.warnings.push_back(message); };

        host::JobOutcome outcome;
        host::RasterFormat first;
        std::string error;
        switch (pages.nextPage(&first, &error)) {
            case host::RasterSource::Next::page:
                outcome = host::printRasterPages(context, pages, first, pageOptions, reports,
                                                 kWorkerOutputBuffer);
                break;
            case host::RasterSource::Next::end:
                break;  // no page: nothing to print
            case host::RasterSource::Next::bad:
                outcome.kind = host::JobOutcome::Kind::badInput;
                outcome.message = error;
                break;
        }
        noteRepeatedSends(context);
        return outcome;
    });
}

}  // namespace app
