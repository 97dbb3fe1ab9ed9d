#include "app/worker/worker_jobs.hpp"

#include <string>

namespace app {

host::JobRunnerOptions workerRunnerOptions(const std::string& profile) {
    host::JobRunnerOptions options;
    options.profile = profile;
    options.output = "-";
    options.retry.retries = 1'000'000;  // bounded by the timeout instead
    options.retry.timeout = std::chrono::minutes(5);
    return options;
}

void noteRepeatedSends(host::JobContext& context) {
    const std::uint64_t refused = context.host.sink()->counters().failures;
    if (refused == 0) return;
    context.warnings.push_back("the printer took nothing " + std::to_string(refused) + " time" +
                               (refused == 1 ? "" : "s") + "; those sends were repeated");
}

}  // namespace app
