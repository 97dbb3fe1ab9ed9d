// The commands with a two-pass profile: draw refuses it in one line, since vector pages
// cannot be split into alternate columns exactly; text prints in text mode, as with the
// one-pass profile of the same printer.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/cli_runner.hpp"

namespace {

using testing_support::runPinprint;
using testing_support::scratchDirectory;

TEST(TwoPassProfiles, DrawRefusesThemAndTextIsUnaffected) {
    const std::string dir = scratchDirectory("two-pass");
    for (const char* stem : {"fx-240", "lq-360-2pass"}) {
        const auto draw = runPinprint(std::string("draw examples/hello.draw --profile ") + stem +
                                      " -o " + dir + "/out.prn");
        EXPECT_EQ(draw.exitCode, 2) << stem;
        EXPECT_NE(draw.err.find(std::string(stem) + ".toml: column_interleave: 2 prints "
                                                    "alternate columns in two passes"),
                  std::string::npos)
            << draw.err;
        EXPECT_EQ(draw.err.find('\n'), draw.err.size() - 1) << draw.err;
        EXPECT_FALSE(std::filesystem::exists(dir + "/out.prn"));
    }
    const auto twoPass = runPinprint("text examples/letter.txt --profile lq-360-2pass -o -");
    const auto onePass = runPinprint("text examples/letter.txt --profile lq-360 -o -");
    EXPECT_EQ(twoPass.exitCode, 0) << twoPass.err;
    EXPECT_GT(twoPass.out.size(), 100u);
    EXPECT_EQ(twoPass.out, onePass.out);
}

}  // namespace
