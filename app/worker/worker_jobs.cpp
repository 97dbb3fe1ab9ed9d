/*
 * Holds what the worker's jobs share: the runner's settings, a warning drawn from the sink's
 * failure count, and the reading of flag and value pairs into print options.
 */
#include "app/worker/worker_jobs.hpp"

#include <algorithm>
#include <iterator>
#include <string>

#include "host/print/print_option.hpp"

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
    // The count is taken as it stands at the call, so this belongs after the last send.
    const std::uint64_t refused = context.host.sink()->counters().failures;
    if (refused == 0) return;
    context.warnings.push_back("the printer took nothing " + std::to_string(refused) + " time" +
                               (refused == 1 ? "" : "s") + "; those sends were repeated");
}

// argv must begin at the first flag, past the program name, mode and profile. Reading stops at the
// first bad pair, and what earlier pairs set stays in `options`, so false means they are
// incomplete.
bool readWorkerOptions(int argc, char* const argv[], host::PrintOptions* options,
                       std::string* error) {
    const struct {
        const char* flag;
        host::PrintOption option;
    } kFlags[] = {{"--pages", host::PrintOption::pages},
                  {"--copies", host::PrintOption::copies},
                  {"--render", host::PrintOption::render},
                  {"--text-quality", host::PrintOption::textQuality},
                  {"--scaling", host::PrintOption::scaling}};
    for (int i = 0; i < argc; i += 2) {
        const std::string flag = argv[i];
        const auto* known = std::find_if(std::begin(kFlags), std::end(kFlags),
                                         [&](const auto& entry) { return flag == entry.flag; });
        if (known == std::end(kFlags)) {
            *error = flag + ": no such option of the worker";
            return false;
        }
        // Checked before argv[i + 1] is used: with three arguments, the flag at index 2 has no
        // value and is refused.
        if (i + 1 >= argc) {
            *error = flag + ": the option needs a value";
            return false;
        }
        std::string reason;
        if (!host::setPrintOption(*options, known->option, argv[i + 1], &reason)) {
            *error = host::printOptionMessage(flag, argv[i + 1], reason);
            return false;
        }
    }
    return true;
}

}  // namespace app
