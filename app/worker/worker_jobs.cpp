#include "app/worker/worker_jobs.hpp"

#include <csignal>
#include <string>

namespace app {

namespace {

volatile std::sig_atomic_t gCancelled = 0;

void onTerminate(int) {
    gCancelled = 1;
}

}  // namespace

host::RetryPolicy printerRetryPolicy() {
    host::RetryPolicy policy;
    policy.retries = 1'000'000;  // bounded by the timeout instead
    policy.timeout = std::chrono::minutes(5);
    return policy;
}

void installCancelHandler() {
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
}

bool cancelRequested() {
    return gCancelled != 0;
}

void noteRepeatedSends(host::JobContext& context) {
    const std::uint64_t refused = context.host.sink()->counters().failures;
    if (refused == 0) return;
    context.warnings.push_back("the printer took nothing " + std::to_string(refused) + " time" +
                               (refused == 1 ? "" : "s") + "; those sends were repeated");
}

}  // namespace app
