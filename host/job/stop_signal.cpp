#include "host/job/stop_signal.hpp"

#include <signal.h>

#include <atomic>

namespace host {

namespace {

std::atomic<bool> gStopSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void onTerminate(int) {
    gStopSignalled.store(true);
}

}  // namespace

void stopOnSigterm() {
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
}

bool stopSignalled() {
    return gStopSignalled.load();
}

}  // namespace host
