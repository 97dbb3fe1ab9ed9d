#include "app/worker/privileges.hpp"
#include "app/worker/raster_input.hpp"
#include "app/worker/raster_pages.hpp"
#include "app/worker/worker_jobs.hpp"
#include "host/cups/raster_job.hpp"
#include "host/job/stop_signal.hpp"

namespace app {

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
                outcome = host::printRasterPages(context, pages, first, pageOptions, reports);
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
