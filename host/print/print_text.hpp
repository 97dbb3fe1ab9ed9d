// The text job as every front end runs it (pinprint text, texttopinprint, the printer
// application's worker): its one input read whole, then printed in the printer's fonts with
// the text choices, the page length and the copies of the print options.
#pragma once

#include "host/job/job_runner.hpp"
#include "host/print/print_job.hpp"

namespace host {

// Prepares `runner` (when not done yet), reads `options.files`' one input (readTextInput:
// a path, "-" for standard input, or a descriptor; bytes given in memory print as they are)
// and prints it `options.copies` times, each copy from a page of its own. The warnings of the
// first copy are in the report; options.stopRequested (else the runner's) ends the job after
// the line in progress.
JobReport printTextInput(JobRunner& runner, const PrintOptions& options);

}  // namespace host
