// The filters' log lines quote what a client sent (a file name, an option's value) as one
// line: its control bytes are escaped, so that CUPS reads one message of the level the
// filter chose and no line the client made up.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/cups/filter_runner.hpp"
#include "tests/support/cli_runner.hpp"

namespace {

using testing_support::runFilter;
using testing_support::scratchDirectory;

TEST(FilterMessages, ControlBytesInANameOrAnOptionAreEscaped) {
    const std::string dir = scratchDirectory("filter-messages");
    // A folder, so that the text filter cannot read it and the raster filter finds no file
    // inside it.
    const std::string name = dir + "/a\x1B[2Jb\nERROR: c";
    ASSERT_EQ(::mkdir(name.c_str(), 0700), 0);
    const std::string quoted = dir + "/a\\x1B[2Jb\\nERROR: c";
    testing_support::writeFile(dir + "/text", "one\n");
    struct Case {
        testing_support::FilterCall call;
        int exitCode;
        std::string line;
    };
    // The text filter names the document by the job's title.
    testing_support::FilterCall titled{
        "texttopinprint", "pinprint-24pin.ppd", name, "", {}, "1", true};
    titled.title = "a\x1B[2Jb\nERROR: c";
    const Case cases[] = {
        {titled, 1, "ERROR: a\\x1B[2Jb\\nERROR: c: cannot read the text: Is a directory\n"},
        {{"texttopinprint", "pinprint-24pin.ppd", name + "/x", "", {}, "1", true},
         1,
         "ERROR: " + quoted + "/x: cannot open the text: No such file or directory\n"},
        {{"rastertopinprint", "pinprint-24pin.ppd", name + "/x", "", {}, "1", true},
         1,
         "ERROR: " + quoted + "/x: cannot open the raster: No such file or directory\n"},
        {{"texttopinprint", "pinprint-24pin.ppd", dir + "/text", "wrap='\x1B\nERROR: x'", {}},
         0,
         "WARNING: wrap=\\x1B\\nERROR: x: give true or false (yes, no, on, off); the option is "
         "left out\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto run = runFilter(c.call);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\x1B'), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("\nERROR: c"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("\nERROR: x"), std::string::npos) << run.err;
    }
}

}  // namespace
