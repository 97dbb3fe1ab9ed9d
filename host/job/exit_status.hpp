// How a job's outcome becomes a process's exit status, one table for each family of front
// ends: the pinprint command tells bad input from a printer that gave up, and a command
// stopped by a signal ends as the signal would have ended it; a CUPS filter has CUPS's
// two statuses.
#pragma once

#include <signal.h>

#include "host/job/job_outcome.hpp"

namespace host {

struct ExitStatuses {
    int done;
    int badInput;
    int gaveUp;
};

constexpr ExitStatuses kCommandExitStatuses{0, 2, 3};
constexpr ExitStatuses kFilterExitStatuses{0, 1, 1};

constexpr int exitStatus(const ExitStatuses& table, JobOutcome::Kind kind) {
    switch (kind) {
        case JobOutcome::Kind::done:
            return table.done;
        case JobOutcome::Kind::badInput:
            return table.badInput;
        case JobOutcome::Kind::gaveUp:
            return table.gaveUp;
    }
    return table.gaveUp;
}

// The command's status after a job that `signal` stopped: 128 + the signal, as a shell
// reports a process the signal ended (130 for SIGINT, 143 for SIGTERM).
constexpr int commandExitStatusAfterSignal(int signal) {
    return 128 + signal;
}

// The word for a job stopped by `signal`: "interrupted" (SIGINT) or "terminated".
constexpr const char* stoppedBySignal(int signal) {
    return signal == SIGINT ? "interrupted" : "terminated";
}

}  // namespace host
