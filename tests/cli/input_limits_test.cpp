// Inputs beyond their limits are refused with one line and exit 2 before they fill memory:
// an endless device read as a script or a text, a file larger than the limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/cli_runner.hpp"

namespace {

using testing_support::runPinprint;
using testing_support::scratchDirectory;

TEST(InputLimits, AnEndlessOrOversizedInputIsRefusedInOneLine) {
    const std::string dir = scratchDirectory("input-limits");
    const std::string big = dir + "/big.draw";
    { std::ofstream{big}; }
    std::filesystem::resize_file(big, (64u << 20) + 1);  // sparse: no time, no disk
    const std::string limit = "it holds more than 67108864 bytes, the limit\n";
    const struct {
        std::string arguments;
        std::string error;
    } cases[] = {
        {"draw /dev/zero", "pinprint: /dev/zero: cannot read the script: " + limit},
        {"draw " + big, "pinprint: " + big + ": cannot read the script: " + limit},
        {"text /dev/zero", "pinprint: /dev/zero: cannot read the text: " + limit},
    };
    for (const auto& c : cases) {
        const auto run = runPinprint(c.arguments + " -o " + dir + "/out.prn");
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_EQ(run.err, c.error) << c.arguments;
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.prn"));
}

}  // namespace
