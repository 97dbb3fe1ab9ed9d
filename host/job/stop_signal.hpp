// SIGTERM (and, for the pinprint command, SIGINT) as a request to stop the job in progress,
// for the processes that run one job and are cancelled with it (the CUPS filters, the
// printer application's worker, the command). The handler only raises a flag, which the
// page and text jobs read at their stopping points through their stopRequested; a write
// the signal interrupts fails with EINTR and the sink repeats it, so no byte is lost.
#pragma once

namespace host {

// Installs the handler for SIGTERM; call once, first thing in main.
void stopOnSigterm();
// Installs it for SIGINT and SIGTERM, for a command run from a terminal: while a job runs
// (a JobInProgress lives) the first signal asks it to stop; at any other time, and the
// second time, it ends the process as it would without a handler, so that reading a slow
// input, or a printer that takes nothing, can still be interrupted.
void stopOnSigintOrSigterm();
// True once a stopping signal has arrived.
bool stopSignalled();
// The first stopping signal that arrived, 0 before any did.
int stopSignalNumber();

// Marks the time a job runs, from opening its output until the output is in place.
class JobInProgress {
  public:
    JobInProgress();
    ~JobInProgress();
    JobInProgress(const JobInProgress&) = delete;
    JobInProgress& operator=(const JobInProgress&) = delete;
};

}  // namespace host
