#include "app/worker/worker_jobs.hpp"

#include <string>

namespace app {

host::RetryPolicy printerRetryPolicy() {
    host::RetryPolicy policy;
    policy.retries = 1'000'000;  // bounded by the timeout instead
    policy.timeout = std::chrono::minutes(5);
    return policy;
}

void noteRepeatedSends(host::JobContext& context) {
    const std::uint64_t refused = context.host.sink()->counters().failures;
    if (refused == 0) return;
    context.warnings.push_back("the printer took nothing " + std::to_string(refused) + " time" +
                               (refused == 1 ? "" : "s") + "; those sends were repeated");
}

}  // namespace app
