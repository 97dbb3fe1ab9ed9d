// rastertopinprint: the CUPS filter from CUPS raster (versions 1 to 3; 1-bit K or W, 8-bit
// grey, 8-bit CMYK) to the ESC/P stream of the profile the queue's PPD names for the
// raster's resolution and colour. Pages go out one at a time as they arrive; SIGTERM (a
// cancelled job) ends the page in progress cleanly after the pass being printed.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cups/filter_arguments.hpp"
#include "cups/filter_setup.hpp"
#include "cups/memory_cap.hpp"
#include "host/cups/ppd_profiles.hpp"
#include "host/cups/raster_job.hpp"
#include "host/cups/raster_reader.hpp"
#include "host/job/job_runner.hpp"
#include "host/job/stop_signal.hpp"

namespace {

int run(const filter::FilterArguments& arguments) {
    const auto ppd = filter::readPpd(arguments);
    if (!ppd) return filter::kExitFailed;

    int input = STDIN_FILENO;
    if (arguments.file != "-") {
        input = ::open(arguments.file.c_str(), O_RDONLY | O_CLOEXEC);
        if (input < 0) {
            return filter::failed(arguments.file +
                                  ": cannot open the raster: " + std::strerror(errno));
        }
    }
    struct Closer {
        int fd;
        ~Closer() {
            if (fd != STDIN_FILENO) ::close(fd);
        }
    } closer{input};

    host::RasterReader reader(input);
    std::string error;
    host::RasterFormat first;
    switch (reader.nextPage(&first, &error)) {
        case host::RasterReader::Next::page:
            break;
        case host::RasterReader::Next::end:
            return filter::failed("the raster holds no page");
        case host::RasterReader::Next::bad:
            return filter::failed(error);
    }
    const auto stem = ppd->forRaster(first, &error);
    if (!stem) return filter::failed("page 1: " + error);

    host::JobRunnerOptions runnerOptions;
    runnerOptions.profile = *stem;
    runnerOptions.output.assign(1, '-');  // standard output (g++ 12 misreads = "-" here)
    host::JobRunner runner(runnerOptions);
    host::JobReport report;
    if (runner.prepare(&report)) {
        filter::logLine("INFO", "printing with profile " + runner.profile().stem);
        host::RasterJobReports reports;
        reports.pageDone = [](int page) { filter::logLine("PAGE", std::to_string(page) + " 1"); };
        reports.info = [](const std::string& message) { filter::logLine("INFO", message); };
        reports.warning = [](const std::string& message) { filter::logLine("WARNING", message); };
        report = runner.run([&](host::JobContext& context) {
            host::PageJobOptions options = context.pageJobOptions();
            options.stopRequested = host::stopSignalled;
            return host::printRasterPages(context, reader, first, options, reports);
        });
    }
    return filter::reportJob(report, "cancelled: the last page ended after the pass in progress");
}

}  // namespace

int main(int argc, char** argv) {
    filter::handleSignals();
    filter::capMemory();
    const auto arguments = filter::parseFilterArguments(argc, argv);
    if (!arguments) return filter::kExitFailed;
    return run(*arguments);
}
