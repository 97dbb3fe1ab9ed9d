#include <unistd.h>

#include "app/worker/worker_jobs.hpp"
#include "host/job/stop_signal.hpp"
#include "host/text/text_job.hpp"

namespace app {

host::JobReport runTextJob(const std::string& profile, int inputFd) {
    host::JobRunner runner(workerRunnerOptions(profile));

    std::string text;
    char chunk[65536];
    ssize_t got = 0;
    while ((got = ::read(inputFd, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0) text.append(chunk, static_cast<std::size_t>(got));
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
