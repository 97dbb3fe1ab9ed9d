// pinprint-app-worker MODE --profile NAME: one printer application job in a process of its
// own. MODE is "raster" (raster records on standard input, app/worker_protocol.hpp) or
// "text" (UTF-8 text on standard input). The printer stream goes to standard output, which
// is made non-blocking: a printer that stalls fills the pipe, sends are refused, and the
// job resumes exactly where it stopped. SIGTERM cancels: the page being printed is
// finished and ejected.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/worker/worker_jobs.hpp"
#include "app/worker_protocol.hpp"
#include "host/job/stop_signal.hpp"

namespace {

int usage() {
    std::fprintf(stderr, "usage: pinprint-app-worker raster|text --profile NAME\n");
    return app::kWorkerBadInput;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4 || std::string(argv[2]) != "--profile") return usage();
    const std::string mode = argv[1];
    if (mode != "raster" && mode != "text") return usage();

    host::stopOnSigterm();
    ::fcntl(1, F_SETFL, ::fcntl(1, F_GETFL) | O_NONBLOCK);
    const host::JobReport report =
        mode == "raster" ? app::runRasterJob(argv[3], 0) : app::runTextJob(argv[3], 0);
    for (const std::string& warning : report.warnings) {
        std::fprintf(stderr, "warning: %s\n", warning.c_str());
    }
    switch (report.outcome.kind) {
        case host::JobOutcome::Kind::done:
            return app::kWorkerDone;
        case host::JobOutcome::Kind::badInput:
            std::fprintf(stderr, "%s\n", report.outcome.message.c_str());
            return app::kWorkerBadInput;
        case host::JobOutcome::Kind::gaveUp:
            std::fprintf(stderr, "%s\n", report.outcome.message.c_str());
            return app::kWorkerPrinterGaveUp;
    }
    return app::kWorkerPrinterGaveUp;
}
