// Every line the command prints about a file quotes its name as one line: a name holding
// ESC and a line break is written with escapes, so that it can neither move the terminal's
// cursor nor pass for a second message.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/cli_runner.hpp"

namespace {

using testing_support::runShell;
using testing_support::scratchDirectory;

TEST(MessageLines, AFileNameWithControlBytesIsQuotedAsOneEscapedLine) {
    const std::string dir = scratchDirectory("message-lines");
    // The name: "a", ESC [2J (clear the screen), "b", a line break, "c".
    const std::string name = "name=\"" + dir + "/$(printf 'a\\033[2Jb\\nc')\"; ";
    const std::string quoted = dir + "/a\\x1B[2Jb\\nc";
    struct Case {
        std::string command;
        std::string message;
    };
    const Case cases[] = {
        {"preview \"$name\" -o " + dir + "/out.png", quoted + ": cannot read the stream"},
        {"print \"$name\" -o -", quoted + ": No such file"},
        {"text \"$name\" -o -", quoted + ": cannot read the text"},
        {"draw \"$name\" -o -", quoted + ": cannot read the script"},
        {"draw examples/hello.draw --profile \"$name\" -o -", quoted + ": cannot read the profile"},
        {"preview examples/hello.draw --profile \"$name\" -o " + dir + "/out.png",
         quoted + ": cannot read the profile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const auto run = runShell(name + "$PINPRINT " + c.command);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.starts_with("pinprint: ")) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\x1B'), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
}

}  // namespace
