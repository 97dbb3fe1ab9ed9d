// The two jobs a worker runs, each through the job runner with the printer stream on
// standard output.
#pragma once

#include <functional>
#include <string>

#include "host/job/job_runner.hpp"
#include "host/print/print_job.hpp"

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

// The worker's options as its command line gives them ("--pages 2-3", "--copies 2",
// "--render mixed", "--scaling fit": the printer application's mapping of the job's IPP
// attributes), into `options`; false with one line in `error` for one it does not take.
bool readWorkerOptions(int argc, char* const argv[], host::PrintOptions* options,
                       std::string* error);

// The whole of `inputFd` as text, through the text job, within the limit of a whole input
// file that `pinprint text` keeps, with `options`' text choices and copies.
host::JobReport runTextJob(const std::string& profile, int inputFd,
                           const host::PrintOptions& options = {});
// A picture (PNG, JPEG, Netpbm) or PDF document on `inputFd`, a regular file, through the
// print job of `pinprint print`, with `options` (its stopRequested SIGTERM when not set).
host::JobReport runPrintJob(const std::string& profile, int inputFd,
                            const host::PrintOptions& options = {});

}  // namespace app
