// A mistyped option is named with the nearest one the command takes, whatever else the
// command line holds.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/cli_runner.hpp"

namespace {

using testing_support::runPinprint;
using testing_support::scratchDirectory;

TEST(UnknownOption, IsNamedWithTheNearestValidOne) {
    const std::string out = scratchDirectory("unknown-option") + "/x.prn";
    // Both spellings of --profil give the same message, so a value after = is not taken as part of
    // the name. --variant belongs to other commands, which the message names instead of suggesting
    // a near match, and --colours gets no suggestion. The --devcie case must stop before a printer
    // is opened.
    const struct {
        std::string arguments;
        std::string error;
    } cases[] = {
        {"draw examples/hello.draw --profil fx-120 -o " + out,
         "draw: unknown option --profil; did you mean --profile? (see pinprint draw --help)"},
        {"draw examples/hello.draw --profil=fx-120 -o " + out,
         "draw: unknown option --profil; did you mean --profile? (see pinprint draw --help)"},
        {"text examples/letter.txt --devcie /dev/usb/lp0",
         "text: unknown option --devcie; did you mean --device? (see pinprint text --help)"},
        {"profiles show lq-180 --jsn",
         "profiles show: unknown option --jsn; did you mean --json? (see pinprint profiles show "
         "--help)"},
        {"text examples/letter.txt --variant 1 -o " + out,
         "text: unknown option --variant; draw and print take it, text does not"},
        {"draw examples/hello.draw --colours 4 -o " + out,
         "draw: unknown option --colours (see pinprint draw --help)"},
    };
    for (const auto& c : cases) {
        const auto run = runPinprint(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        // The whole of standard error is compared, so a second line or a usage text would fail.
        EXPECT_EQ(run.err, "pinprint: " + c.error + "\n") << c.arguments;
    }
    // The cases share this path, so one check shows that none of them created the output.
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
