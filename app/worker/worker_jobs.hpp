// The two jobs a worker runs, each through the job runner with the printer stream on
// standard output.
#pragma once

#include <functional>
#include <string>

#include "host/image/page_ranges.hpp"
#include "host/job/job_runner.hpp"
#include "host/print/scaling.hpp"
#include "host/print/text_pages.hpp"

namespace app {

// The runner's options for a job of `profile`: the printer stream on standard output, and
// retries for a printer application's printer, which may be out of paper for minutes, so
// that a job waits as long as the printer takes something within five minutes.
host::JobRunnerOptions workerRunnerOptions(const std::string& profile);

// Adds a line to the job's warnings when the printer refused sends that were then repeated
// (a printer that stalled): the job log shows that the job waited for it.
void noteRepeatedSends(host::JobContext& context);

// Raster records from `inputFd`, page after page.
host::JobReport runRasterJob(const std::string& profile, int inputFd);
// The whole of `inputFd` as UTF-8 text, through the text job, within the limit of a
// whole input file that `pinprint text` keeps.
host::JobReport runTextJob(const std::string& profile, int inputFd);

// What a picture or PDF job prints of its document.
struct PrintRequest {
    image::PageRanges pages;  // of a PDF
    int copies = 1;
    host::Render render = host::Render::graphics;  // of a PDF's pages
    host::Scaling scaling = host::Scaling::automatic;
    // Asked between passes and pages; SIGTERM by default.
    std::function<bool()> stopRequested;
};
// A picture (PNG, JPEG, Netpbm) or PDF document on `inputFd`, a regular file, through the
// print job of `pinprint print`, with its defaults.
host::JobReport runPrintJob(const std::string& profile, int inputFd, const PrintRequest& request);

}  // namespace app
