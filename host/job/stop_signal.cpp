#include "host/job/stop_signal.hpp"

#include <signal.h>

#include <atomic>

namespace host {

namespace {

std::atomic<int> gStopSignal{0};
// Whether a signal outside a job ends the process (the command) or is kept for the job
// to come (a filter, whose job starts as soon as its input does).
std::atomic<bool> gOnlyInJobs{false};
std::atomic<int> gJobsInProgress{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and set from a signal handler");
static_assert(std::atomic<bool>::is_always_lock_free, "read from a signal handler");

void onStop(int signal) {
    // Outside a job, or a second time (a printer that takes nothing keeps the job from its
    // next stopping point), the signal does what it would without the handler.
    if (gOnlyInJobs.load() && (gJobsInProgress.load() == 0 || gStopSignal.load() != 0)) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    int none = 0;
    gStopSignal.compare_exchange_strong(none, signal);
}

void stopOn(int signal) {
    struct sigaction action {};
    action.sa_handler = onStop;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

void stopOnSigterm() {
    stopOn(SIGTERM);
}

void stopOnSigintOrSigterm() {
    gOnlyInJobs.store(true);
    stopOn(SIGINT);
    stopOn(SIGTERM);
}

bool stopSignalled() {
    return gStopSignal.load() != 0;
}

int stopSignalNumber() {
    return gStopSignal.load();
}

JobInProgress::JobInProgress() {
    gJobsInProgress.fetch_add(1);
}

JobInProgress::~JobInProgress() {
    gJobsInProgress.fetch_sub(1);
}

}  // namespace host
