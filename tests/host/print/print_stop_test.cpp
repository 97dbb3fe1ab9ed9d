// A print job asked to stop (a printer application's cancelled job): the page in progress
// ends after its pass and is ejected, and no further page starts; asked before a page
// begins, that page is not begun, so no blank sheet comes out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/print/print_job.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/image_writers.hpp"

namespace {

using testing_support::readFile;
using testing_support::writeFile;

// Prints three full-width PDF pages of 10 in, each several strips long, asked to stop from
// the `stopAt`th question on (never when negative); the stream.
std::string printStoppingAt(const std::string& dir, int stopAt, bool continuousForms = false) {
    const std::string pdf = dir + "/three.pdf";
    writeFile(pdf, testing_support::pdfFile(
                       576, 144,
                       {"0 g 0 0 576 144 re f", "0 g 0 0 576 144 re f", "0 g 0 0 576 144 re f"}));
    host::JobRunnerOptions runnerOptions;
    runnerOptions.profile = "lq-180";
    // A device, written to as the job goes: a stopped job's output file is left as it was.
    runnerOptions.device =
        dir + "/out-" + std::to_string(stopAt) + (continuousForms ? "-forms" : "") + ".prn";
    writeFile(runnerOptions.device, "");
    host::JobRunner runner(runnerOptions);
    host::PrintOptions options;
    options.files.push_back({pdf, std::nullopt});
    if (continuousForms) {
        std::string error;
        options.pageLength = host::parsePageLength("11in", &error);
    }
    int asked = 0;
    options.stopRequested = [&] { return stopAt >= 0 && asked++ >= stopAt; };
    const host::JobReport report = host::printPictures(runner, options);
    EXPECT_EQ(report.outcome.kind, host::JobOutcome::Kind::done) << report.outcome.message;
    return readFile(runnerOptions.device);
}

TEST(PrintStop, APageEndsAfterItsPassAndNoFurtherPageStarts) {
    const std::string dir = testing_support::scratchDirectory("print-stop");
    const std::string whole = printStoppingAt(dir, -1);
    ASSERT_EQ(std::count(whole.begin(), whole.end(), '\f'), 3);

    // Asked at once: no page is begun, and no sheet is ejected.
    const std::string none = printStoppingAt(dir, 0);
    EXPECT_EQ(std::count(none.begin(), none.end(), '\f'), 0);
    EXPECT_LT(none.size(), 16u);
    // On continuous forms, neither is paper fed for the page not begun.
    EXPECT_EQ(printStoppingAt(dir, 0, true), none);

    // Asked a few passes into the first page: that page, cut after a pass, and its eject.
    const std::string first = printStoppingAt(dir, 2);
    EXPECT_EQ(std::count(first.begin(), first.end(), '\f'), 1);
    EXPECT_TRUE(first.ends_with('\f'));
    const std::size_t firstPage = whole.find('\f');
    EXPECT_LT(first.size(), firstPage) << "cut inside the first page";
}

}  // namespace
