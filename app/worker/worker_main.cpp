// pinprint-app-worker MODE --profile NAME [--pages RANGES] [--copies N] [--render R]
// [--text-quality Q] [--scaling S]: one printer application job in a process of its own. MODE is
// "raster" (raster records on standard input, app/worker_protocol.hpp), "text" (UTF-8 text on
// standard input; --copies alone applies) or "print" (a picture or PDF document, the spooled file
// itself as standard input, printed as `pinprint print` prints it; --pages, --copies, --render,
// --text-quality and --scaling apply), each option's value as `pinprint print` takes it.
// The printer stream goes to standard output, which is made non-blocking: a printer that
// stalls fills the pipe, sends are refused, and the job resumes exactly where it stopped.
// SIGTERM cancels: the page being printed is finished after the pass in progress and
// ejected, and no further page starts.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/worker/worker_jobs.hpp"
#include "app/worker_protocol.hpp"
#include "host/job/stop_signal.hpp"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: pinprint-app-worker raster|text|print --profile NAME "
                 "[--pages RANGES] [--copies N] [--render graphics|text|mixed]\n"
                 "       [--text-quality letter|draft] [--scaling auto|fit|fill|none]\n");
    return app::kWorkerBadInput;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 4 || std::string(argv[2]) != "--profile") return usage();
    const std::string mode = argv[1];
    if (mode != "raster" && mode != "text" && mode != "print") return usage();
    // The raster records say all a raster job needs; a text job takes only its copies.
    for (int i = 4; i < argc; i += 2) {
        if (mode == "raster" || (mode == "text" && std::string(argv[i]) != "--copies")) {
            return usage();
        }
    }
    host::PrintOptions options;
    if (std::string error; !app::readWorkerOptions(argc - 4, argv + 4, &options, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return app::kWorkerBadInput;
    }

    host::stopOnSigterm();
    ::fcntl(1, F_SETFL, ::fcntl(1, F_GETFL) | O_NONBLOCK);
    const host::JobReport report = mode == "raster" ? app::runRasterJob(argv[3], 0)
                                   : mode == "text" ? app::runTextJob(argv[3], 0, options)
                                                    : app::runPrintJob(argv[3], 0, options);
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
