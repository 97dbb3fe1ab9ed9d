// pinprint module and PINPRINT_MODULE: the module is the file the user names, relative
// names included.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/cli_runner.hpp"

namespace {

using testing_support::runPinprintIn;
using testing_support::scratchDirectory;

// Runs the command from a scratch folder that holds a copy of the module named m.so, so each
// relative name, given by --path or by PINPRINT_MODULE, has to resolve against the current folder.
// Every case must succeed with nothing on stderr.
TEST(ModuleCommand, ARelativeNameIsAFileInTheCurrentFolder) {
    const std::string dir = scratchDirectory("module-relative");
    std::filesystem::copy_file(PINPRINT_MODULE_PATH, dir + "/m.so");
    const struct {
        std::string environment;
        std::string arguments;
    } cases[] = {
        {"", "module --path m.so"},
        {"", "module --path ./m.so"},
        {"PINPRINT_MODULE=m.so", "module"},
        {"PINPRINT_MODULE=m.so", "draw " PINPRINT_SOURCE_DIR "/examples/hello.draw -o out.prn"},
    };
    for (const auto& c : cases) {
        const auto run = runPinprintIn(dir, c.environment, c.arguments);
        EXPECT_EQ(run.exitCode, 0) << c.environment << " " << c.arguments << "\n" << run.err;
        EXPECT_EQ(run.err, "") << c.arguments;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/out.prn"));

    // The failing counterpart: the folder holds no gone.so, so the run must exit with 2 and name
    // that file, which shows the variable was not passed over for another module.
    const auto missing = runPinprintIn(dir, "PINPRINT_MODULE=gone.so", "module");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("gone.so"), std::string::npos) << missing.err;
}

}  // namespace
