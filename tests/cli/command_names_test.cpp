// The main command: an unknown command name is an error, whatever follows it.
#include <gtest/gtest.h>

#include "tests/support/cli_runner.hpp"

namespace {

using testing_support::runPinprint;

TEST(CommandNames, UnknownCommandIsOneLineAndExit2) {
    // The whole message is compared, list of commands included, so adding or renaming a command
    // means changing this text too.
    const std::string expected =
        "pinprint: unknown command 'prnt'; the commands are module, draw, profiles, measure, "
        "text, preview, print, demo\n";
    // The unknown name must win over what surrounds it: an extra argument, a --help after it that
    // would otherwise exit 0, or a --help before it.
    for (const char* arguments : {"prnt x", "prnt --help", "prnt", "--help prnt"}) {
        const auto run = runPinprint(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_EQ(run.err, expected) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
    }
}

TEST(CommandNames, HelpAndVersionStillWork) {
    // No arguments at all also counts as success with something on standard output.
    for (const char* arguments : {"", "--help", "draw --help", "--version"}) {
        const auto run = runPinprint(arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments << "\n" << run.err;
        EXPECT_NE(run.out, "") << arguments;
    }
}

}  // namespace
