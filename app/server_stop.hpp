// Stopping the server promptly whatever its jobs are doing, and keeping those jobs for its
// next start.
//
// PAPPL 1.3.1 ends its loop on a shutdown request or SIGTERM only once no printer has a job
// left, pending ones included, else after a minute: a job that waits for its device (a USB
// printer not plugged in, a network printer that does not answer) or a paused printer's
// queue held the server that long. It keeps pending jobs in its state file, but saves a job
// it was printing as still printing, which after a restart nothing prints and which holds
// every later shutdown for its minute again.
//
// Here a shutdown request or SIGTERM asks every worker to stop as a cancel does (the page
// ends after the pass in progress, with its form feed), holds each job's thread where its
// worker ended, waits up to two seconds for the workers, then puts every job that was
// printing or waiting for its device back in its printer's queue, saves the state and ends
// the server. After the restart those jobs print again from their start, as CUPS prints a
// job that a restart interrupted.
#pragma once

#include <pappl/pappl.h>

namespace app {

// Puts back in their queues the jobs that the state file says were printing (left so by an
// older server or a server that was killed): called after the state is loaded.
void requeueUnfinishedJobs(pappl_system_t* system);

// Holds SIGTERM and SIGINT back until PAPPL's loop runs: called before the server listens,
// so that a signal sent as soon as it answers still finds the jobs kept and the state saved.
void holdStopSignals();

// Watches for a shutdown request or SIGTERM from PAPPL's loop, and starts the printers'
// queued jobs once the loop runs.
void stopPromptly(pappl_system_t* system);

// Called by a job's thread when its worker has ended and the device has its last bytes:
// while the server stops, the thread
// waits here for the end, so that its job is not taken for done.
void holdJobIfStopping();

}  // namespace app
