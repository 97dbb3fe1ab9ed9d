// pinprint draw as users run it: exit codes, error lines, and output that is either the
// whole stream or left as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/cli_runner.hpp"

namespace {

using testing_support::readFile;
using testing_support::runPinprint;
using testing_support::scratchDirectory;
using testing_support::writeFile;

// The run with default options is the reference; the memory budget and failed sends may change how
// the job proceeds, but not one byte of what comes out.
TEST(DrawCommand, SameStreamForEveryMemoryBudgetAndABusyPrinter) {
    const std::string dir = scratchDirectory("draw-same");
    const auto reference = runPinprint("draw examples/test-chart.draw -o " + dir + "/ref.prn");
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    const std::string expected = readFile(dir + "/ref.prn");
    // Guards the comparisons below, which would also hold between streams that are empty or nearly
    // so.
    ASSERT_GT(expected.size(), 1000u);
    for (const char* options :
         {"--memory 9000", "--memory 20000", "--simulate-send-failures 0.4"}) {
        const auto run = runPinprint(std::string("draw examples/test-chart.draw ") + options +
                                     " -o " + dir + "/out.prn");
        ASSERT_EQ(run.exitCode, 0) << options << ": " << run.err;
        EXPECT_EQ(readFile(dir + "/out.prn"), expected) << options;
    }
    // With -o - the stream goes to standard output, which must then carry nothing but the stream's
    // own bytes.
    const auto toStdout = runPinprint("draw examples/test-chart.draw -o -");
    EXPECT_EQ(toStdout.exitCode, 0);
    EXPECT_EQ(toStdout.out, expected);
}

TEST(DrawCommand, BadScriptNamesTheLineAndLeavesTheOutputAsItWas) {
    const std::string dir = scratchDirectory("draw-bad");
    writeFile(dir + "/bad.draw", "rect 0 0 8 8 1\nrect 0 0 8 8 99\n");
    writeFile(dir + "/out.prn", "keep me");
    const auto run = runPinprint("draw " + dir + "/bad.draw -o " + dir + "/out.prn");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "pinprint: " + dir + "/bad.draw:2: COLOUR 99 is above 15\n");
    EXPECT_EQ(readFile(dir + "/out.prn"), "keep me");
    // The iterator skips the . and .. entries, so the two counted are bad.draw and out.prn.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2)
        << "no temporary file is left behind";

    // The same failure with no earlier output: the name must stay absent rather than appear as an
    // empty or partial file.
    const auto fresh = runPinprint("draw " + dir + "/bad.draw -o " + dir + "/new.prn");
    EXPECT_EQ(fresh.exitCode, 2);
    EXPECT_FALSE(std::filesystem::exists(dir + "/new.prn"));
}

// A wrong argument, profile, script or memory budget exits with 2, while a printer that cannot be
// opened exits with 3.
TEST(DrawCommand, ExitCodesForUsageProfilesMemoryAndPrinters) {
    const std::string dir = scratchDirectory("draw-codes");
    const struct {
        std::string arguments;
        int exitCode;
        std::string errorStart;
    } cases[] = {
        {"draw examples/hello.draw", 2, "pinprint: an output is required"},
        {"draw examples/hello.draw --profile nonesuch -o x", 2, "pinprint: "},
        {"draw examples/hello.draw --memory 100 -o " + dir + "/x.prn", 2,
         "pinprint: page 1: the memory budget"},
        {"draw examples/hello.draw --device " + dir + "/no/such/printer", 3,
         "pinprint: " + dir + "/no/such/printer: cannot open the printer"},
        {"draw missing.draw -o x", 2,
         "pinprint: missing.draw: cannot read the script: No such file or directory"},
        {"draw examples/hello.draw --variant 70000 -o x", 2, ""},
    };
    for (const auto& c : cases) {
        const auto run = runPinprint(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.err;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The empty errorStart of the --variant case matches any text, which leaves just its
        // exit code checked.
        EXPECT_EQ(run.err.rfind(c.errorStart, 0), 0u) << c.arguments << "\n" << run.err;
    }
    // The --memory 100 case names this path and fails at page 1, so no file may be there.
    EXPECT_FALSE(std::filesystem::exists(dir + "/x.prn"));
}

// The same script must give the same stream by each route: as a file, on standard input, and with
// the three bytes EF BB BF before it on either.
TEST(DrawCommand, ReadsStandardInputAndSkipsAByteOrderMark) {
    const std::string dir = scratchDirectory("draw-stdin");
    const std::string script = readFile(PINPRINT_SOURCE_DIR "/examples/hello.draw");
    writeFile(dir + "/bom.draw", "\xEF\xBB\xBF" + script);
    const auto reference = runPinprint("draw examples/hello.draw -o -");
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    for (const std::string& arguments :
         {"draw " + dir + "/bom.draw -o -", std::string("draw - -o - < examples/hello.draw"),
          "draw - -o - < " + dir + "/bom.draw"}) {
        const auto run = runPinprint(arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments << "\n" << run.err;
        EXPECT_EQ(run.out, reference.out) << arguments;
    }
    // Standard input can be read through only once, so a second - is refused instead of being
    // taken as an empty script.
    const auto twice = runPinprint("draw - - -o - < examples/hello.draw");
    EXPECT_EQ(twice.exitCode, 2);
    EXPECT_EQ(twice.err, "pinprint: SCRIPT: - (standard input) can be given only once\n");
}

// A message quotes the script's own bytes, and a raw escape sequence such as ESC [2J would clear
// the user's terminal. Control bytes therefore appear as \x and two hex digits, as in \x1B.
TEST(DrawCommand, MessagesShowTheControlBytesTheyQuote) {
    const std::string dir = scratchDirectory("draw-control");
    // The line holding a NUL is built with an explicit length, because a string made from a plain
    // literal would end at that byte.
    const struct {
        std::string line;
        std::string quoted;
    } cases[] = {
        {std::string("re\0ct 0 0 8 8 1", 14), "unknown command 're\\x00ct'"},
        {"rect 0 0 8 \x1B[2J 1", "H '\\x1B[2J' is not a number"},
        {"rect 0 0 8 8 1\x7F", "COLOUR '1\\x7F' is not a number"},
    };
    for (const auto& c : cases) {
        writeFile(dir + "/bad.draw", "page 8 8\n" + c.line + "\n");
        const auto run = runPinprint("draw " + dir + "/bad.draw -o -");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "pinprint: " + dir + "/bad.draw:2: " + c.quoted + "\n");
    }
}

}  // namespace

namespace {

// Every pass of a page advances the paper, so a page of one pass too many runs past the
// page's end, and the form feed after it ejects a blank sheet.
TEST(DrawCommand, ADefaultPageFeedsNoFurtherThanThePageLength) {
    const std::string dir = scratchDirectory("draw-page-length");
    writeFile(dir + "/dot.draw", "hspan 0 0 8 1\n");
    const auto run =
        runPinprint("draw " + dir + "/dot.draw --profile lq-180 -o " + dir + "/out.prn");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string stream = readFile(dir + "/out.prn");
    // Carriage return, then ESC J with 0x18, which is 24: one such sequence is counted for each
    // pass.
    const std::string advance = "\r\x1bJ\x18";  // lq-180 feeds 24/180 in a pass
    std::size_t passes = 0;
    for (auto at = stream.find(advance); at != std::string::npos; at = stream.find(advance, at + 1))
        ++passes;
    // 11 in at 180 rows an inch is 1980 rows, and 1980 / 24 rounds down to 82 passes, or 1968
    // rows. An 83rd would reach row 1992, past the page's end. The passes are counted over the
    // whole page, though the script draws only at its top.
    EXPECT_EQ(passes, 1980u / 24) << "whole passes within the 11 in page of 1980 rows";
    EXPECT_EQ(stream.back(), '\f');
}

}  // namespace
