// The text job as the front ends run it: one input, printed once for every copy, each copy
// from a page of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/print/print_text.hpp"
#include "tests/support/cli_runner.hpp"

namespace {

using testing_support::readFile;
using testing_support::scratchDirectory;

// Each call makes its own JobRunner, so two jobs have only the caller's options in common.
host::JobReport printTo(const std::string& output, const host::PrintOptions& options) {
    host::JobRunnerOptions runnerOptions;
    runnerOptions.profile = "lq-180";
    runnerOptions.output = output;
    host::JobRunner runner(runnerOptions);
    return host::printTextInput(runner, options);
}

TEST(PrintText, EachCopyPrintsTheTextFromAPageOfItsOwn) {
    const std::string dir = scratchDirectory("print-text-copies");
    host::PrintOptions options;
    // The text travels in the entry itself; "the text" is just its name, and the test creates no
    // such file.
    options.files.push_back({"the text", std::string("one line\n")});
    ASSERT_EQ(printTo(dir + "/one.prn", options).outcome.kind, host::JobOutcome::Kind::done);
    options.copies = 3;
    ASSERT_EQ(printTo(dir + "/three.prn", options).outcome.kind, host::JobOutcome::Kind::done);
    const std::string one = readFile(dir + "/one.prn");
    const std::string three = readFile(dir + "/three.prn");
    EXPECT_EQ(std::count(one.begin(), one.end(), '\f'), 1);
    // Byte for byte, three copies are the single job three times over. As one copy holds exactly
    // one form feed, each ends its own page and the next begins on a new one.
    EXPECT_EQ(three, one + one + one);
}

TEST(PrintText, ATextJobPrintsOneInput) {
    const std::string dir = scratchDirectory("print-text-inputs");
    host::PrintOptions options;
    for (int inputs : {0, 2}) {
        // No input and two inputs lie on either side of the one allowed, and both get the same
        // message. assign replaces the list, so nothing carries over between rounds.
        options.files.assign(inputs, {"the text", std::string("text\n")});
        const host::JobReport report = printTo(dir + "/out.prn", options);
        EXPECT_EQ(report.outcome.kind, host::JobOutcome::Kind::badInput) << inputs;
        EXPECT_EQ(report.outcome.message, "FILE: a text job prints one input") << inputs;
    }
}

}  // namespace
