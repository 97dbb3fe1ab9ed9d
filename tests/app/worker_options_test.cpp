// The worker's options, as the printer application passes a job's IPP attributes on: each
// value is checked as pinprint print checks it, and a refused one ends the job in one line
// before anything is printed.
#include <gtest/gtest.h>

#include <string>

#include "app/worker_protocol.hpp"
#include "tests/app/app_server.hpp"
#include "tests/support/cli_runner.hpp"

namespace {

using testing_support::quoted;
using testing_support::readFile;
using testing_support::runPinprint;
using testing_support::runShell;
using testing_support::scratchDirectory;
using testing_support::writeFile;

TEST(WorkerOptions, CheckedAsPrintChecksThemAndAppliedAsPrintAppliesThem) {
    const std::string dir = scratchDirectory("worker-options");
    const std::string worker = std::string(PINPRINT_BINARY_DIR) + "/bin/pinprint-app-worker";
    const std::string picture = dir + "/dot.pbm";
    writeFile(picture, "P1 8 2 10000000 00000001\n");
    const struct {
        std::string arguments;
        std::string error;  // the one line on standard error
    } refused[] = {
        {"print --profile lq-180 --copies 0", "--copies 0: give a whole number from 1 to 9999"},
        {"print --profile lq-180 --scaling stretch",
         "--scaling stretch: choose auto, fit, fill or none"},
        {"print --profile lq-180 --pages 3-2",
         "--pages 3-2: a range ends before it starts or has no valid end"},
        {"print --profile lq-180 --dpi 72", "--dpi: no such option of the worker"},
        {"print --profile lq-180 --copies", "--copies: the option needs a value"},
    };
    for (const auto& c : refused) {
        const auto run = runShell(quoted(worker) + " " + c.arguments + " < " + quoted(picture));
        EXPECT_EQ(run.exitCode, app::kWorkerBadInput) << c.arguments;
        EXPECT_EQ(run.err, c.error + "\n") << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
    }
    // The raster records say all a raster job needs; a text job takes its copies alone.
    for (const char* arguments :
         {"raster --profile lq-180 --copies 2", "text --profile lq-180 --render mixed"}) {
        const auto run = runShell(quoted(worker) + " " + arguments + " < /dev/null");
        EXPECT_EQ(run.exitCode, app::kWorkerBadInput) << arguments;
        EXPECT_NE(run.err.find("usage: pinprint-app-worker"), std::string::npos) << run.err;
    }

    // IPP's auto-fit is auto; three copies of the picture, as pinprint print prints the
    // picture given three times.
    const auto printed = runShell(quoted(worker) + " print --profile lq-180 --scaling auto-fit " +
                                  "--copies 3 < " + quoted(picture));
    ASSERT_EQ(printed.exitCode, app::kWorkerDone) << printed.err;
    const std::string expected = dir + "/expected.prn";
    const std::string thrice = quoted(picture) + " " + quoted(picture) + " " + quoted(picture);
    ASSERT_EQ(runPinprint("print --profile lq-180 " + thrice + " -o " + quoted(expected)).exitCode,
              0);
    EXPECT_EQ(printed.out, readFile(expected));
}

}  // namespace
