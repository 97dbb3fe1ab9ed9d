#include <unistd.h>

#include "app/worker/privileges.hpp"
#include "app/worker/worker_jobs.hpp"
#include "host/job/stop_signal.hpp"
#include "host/runtime/whole_file.hpp"
#include "host/text/text_job.hpp"

namespace app {

host::JobReport runTextJob(const std::string& profile, int inputFd) {
    host::JobRunner runner(workerRunnerOptions(profile));
    if (auto failed = prepareWorker(runner)) return *failed;
    host::JobReport report;

    std::string text;
    std::string error;
    const std::string input =
        inputFd == STDIN_FILENO ? "-" : "/proc/self/fd/" + std::to_string(inputFd);
    if (!host::readWholeFile(input, &text, &error)) {
        report.outcome.kind = host::JobOutcome::Kind::badInput;
        report.outcome.message = "the job's text: cannot read the text: " + error;
        return report;
    }
    return runner.run([&](host::JobContext& context) {
        host::TextJobOptions textOptions;
        textOptions.inputName = "the job's text";
        textOptions.retry = context.options.retry;
        textOptions.formFeed = context.options.formFeed;
        textOptions.stopRequested = host::stopSignalled;
        return host::printText(context.host, context.profile, text, textOptions, &context.warnings);
    });
}

}  // namespace app
