// pinprint measure and pinprint text as users run them: outputs, one-line errors, exit
// codes, and output files that are either the whole stream or left as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/cli_runner.hpp"

namespace {

using testing_support::readFile;
using testing_support::runPinprint;
using testing_support::scratchDirectory;
using testing_support::writeFile;

// A full path, because it is also written into a profile that lives in a scratch folder.
const std::string kTable = std::string(PINPRINT_SOURCE_DIR) + "/profiles/lq-roman.widths";

// A width table at 0 with A 11 and B 20 wide, and one at 0x10 where A is 7 wide.
std::string smallTable() {
    // Room for a 0x16E-byte table that starts at 0x10. Each byte not set below is 1, so other
    // characters are 1 wide. Widths start at character 0x20: A is 0x41, so its width is at 0x21.
    // The two tables overlap, and the 7 at 0x31 is also the width of character 0x51 in the first.
    std::string table(0x10 + 0x16E, '\1');
    table[0x21] = 11;
    table[0x22] = 20;
    table[0x10 + 0x21] = 7;
    return table;
}

TEST(MeasureCommand, PrintsTheWidthAndTheRunAsTheMeasurementLeftIt) {
    const std::string dir = scratchDirectory("measure");
    writeFile(dir + "/t.widths", smallTable());
    const std::string roman = readFile(kTable);
    // The width expected for the last case. ESC R 2 picks the German set, whose row lies two rows
    // of 12 past 0x53, and 7D is entry 10 in it: 0x53 + 24 + 10 = 0x75. The cast keeps a width
    // above 127 from turning negative where char is signed.
    const int umlaut = static_cast<unsigned char>(roman[0x53 + 12 * 2 + 10]);
    const struct {
        std::string arguments;
        std::string out;
    } cases[] = {
        {"--fixed 0x0312 '41 42'", "width 36\nrun 4142\n"},
        {"--fixed 10 08", "width 65526\nrun 08\n"},
        {"--fixed 10 41 1B 52", "width 20\nrun 411b52\n"},
        {"--fixed 10 ''", "width 0\nrun \n"},
        {"--table " + dir + "/t.widths --font-word 0 '41 1B 5C 00 00 42'",
         "width 20\nrun 411b5cfbff42\n"},
        {"--table " + dir + "/t.widths --font-word 0 411B5C0000", "width 0\nrun 411b5cfbff\n"},
        {"--table " + dir + "/t.widths --font-word 16 41", "width 7\nrun 41\n"},
        {"--table " + kTable + " --font-word 0 '1b 52 02 7d 1b 52 00'",
         "width " + std::to_string(umlaut) + "\nrun 1b52027d1b5200\n"},
    };
    for (const auto& c : cases) {
        const auto run = runPinprint("measure " + c.arguments);
        EXPECT_EQ(run.exitCode, 0) << c.arguments << "\n" << run.err;
        EXPECT_EQ(run.out, c.out) << c.arguments;
        EXPECT_EQ(run.err, "") << c.arguments;
    }
}

TEST(MeasureCommand, BadArgumentsGiveOneLineAndExit2) {
    const std::string dir = scratchDirectory("measure-bad");
    writeFile(dir + "/t.widths", smallTable());
    writeFile(dir + "/big.widths", std::string(70000, '\1'));
    writeFile(dir + "/empty.widths", "");
    // Positions count from 1, so the g of 4g is character 2. 70000 and 0x1FFFF (131071) both
    // exceed a 16-bit word, and 0x has no digits after its prefix.
    const struct {
        std::string arguments;
        std::string error;  // the whole line, or its start when it ends in "..."
    } cases[] = {
        {"--fixed 10 4g", "pinprint: run: 'g' at character 2 is not a hex digit"},
        {"--fixed 10 414", "pinprint: run: 3 hex digits; a byte takes two"},
        {"--fixed 70000 41",
         "pinprint: --fixed: '70000' is not a word from 0 to 65535 (decimal or 0x-hex)"},
        {"--fixed 0x 41",
         "pinprint: --fixed: '0x' is not a word from 0 to 65535 (decimal or 0x-hex)"},
        {"--table " + dir + "/t.widths --font-word 0x1FFFF 41",
         "pinprint: --font-word: '0x1FFFF' is not a word from 0 to 65535 (decimal or 0x-hex)"},
        {"--table " + dir + "/none --font-word 0 41",
         "pinprint: " + dir + "/none: cannot read the width table: No such file or directory"},
        {"--table " + dir + " --font-word 0 41",
         "pinprint: " + dir + ": cannot read the width table: Is a directory"},
        {"--table " + dir + "/big.widths --font-word 0 41",
         "pinprint: " + dir +
             "/big.widths: 70000 bytes, more than the 65535 a printer data "
             "block holds"},
        {"--table " + dir + "/empty.widths --font-word 0 41",
         "pinprint: " + dir + "/empty.widths: the width table is empty"},
        {"--table " + dir + "/t.widths 41", "pinprint: --table requires --font-word..."},
        {"--font-word 3 41", "pinprint: --font-word requires --table..."},
        {"--fixed 1 --table " + dir + "/t.widths --font-word 0 41",
         "pinprint: --fixed excludes..."},
        {"41", "pinprint: --fixed WORD or --table FILE with --font-word WORD is required..."},
        {"--fixed 10", "pinprint: HEX is required..."},
    };
    for (const auto& c : cases) {
        const auto run = runPinprint("measure " + c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // The size test means some text is left once the dots are cut off; an empty prefix would
        // match whatever was printed.
        const bool prefix = c.error.size() > 3 && c.error.ends_with("...");
        if (prefix) {
            EXPECT_EQ(run.err.rfind(c.error.substr(0, c.error.size() - 3), 0), 0u) << run.err;
        } else {
            EXPECT_EQ(run.err, c.error + "\n") << c.arguments;
        }
    }
}

class TextCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets a folder named after itself, so files written by one test do not show up
        // in another's folder, whose entries may be counted.
        dir = scratchDirectory(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The bundled profile without its [text] table prints fixed pitch; with one that
        // names the width table by its full path, proportional.
        std::string fixed = readFile(std::string(PINPRINT_SOURCE_DIR) + "/profiles/lq-180.toml");
        // Cuts from the [text] heading to the end of the file, so a table placed after [text] in
        // the bundled profile would be lost as well. If the heading were gone, find would return
        // npos and erase would throw, failing the set-up.
        fixed.erase(fixed.find("\n[text]"));
        writeFile(dir + "/fixed.toml", fixed);
        writeFile(dir + "/p.toml", fixed + "\n[text]\nwidth_table = \"" + kTable + "\"\n");
        writeFile(
            dir + "/in.txt",
            "A short text in two lines, the first of which is long enough to wrap twice: once "
            "it reaches the right margin of an eight inch line, the words that did not fit go "
            "on to the next line, and justification stretches the full ones to the "
            "margin.\nGr\u00FC\u00DFe \u2122\n");
    }
    std::string dir;
};

TEST_F(TextCommand, WritesTheSameStreamToAFileAndToStandardOutput) {
    const auto toFile = runPinprint("text " + dir + "/in.txt --profile " + dir +
                                    "/p.toml --justify -o " + dir + "/out.prn");
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
    EXPECT_EQ(toFile.err, "pinprint: warning: " + dir +
                              "/in.txt:2: 1 character has no printer character and prints as '?' "
                              "(the first: U+2122 '\u2122')\n");
    const std::string stream = readFile(dir + "/out.prn");
    // The proportional stream opens with the reset ESC @ and then ESC R; the fixed-pitch stream
    // below is held to the reset alone.
    EXPECT_EQ(stream.rfind("\x1B@\x1BR", 0), 0u);
    EXPECT_NE(stream.find("\x1B\\"), std::string::npos) << "justified with moveRight";

    const auto fromStdin =
        runPinprint("text - --profile " + dir + "/p.toml --justify -o - < " + dir + "/in.txt");
    EXPECT_EQ(fromStdin.exitCode, 0);
    // Where the text comes from and where the stream goes must not change a byte of it.
    EXPECT_EQ(fromStdin.out, stream);
    // Standard input is named as `pinprint print -` names it.
    EXPECT_NE(fromStdin.err.find("warning: standard input:2: 1 character"), std::string::npos)
        << fromStdin.err;

    const auto fixedPitch =
        runPinprint("text " + dir + "/in.txt --profile " + dir + "/fixed.toml -o -");
    EXPECT_EQ(fixedPitch.exitCode, 0) << fixedPitch.err;
    EXPECT_EQ(fixedPitch.out.rfind("\x1B@", 0), 0u);
    // Guards against a run that ignores the profile: both streams start with the same reset, so
    // the prefix alone would not show it.
    EXPECT_NE(fixedPitch.out, stream);
}

TEST_F(TextCommand, BadInputLeavesTheOutputAsItWasAndPrintersThatCannotBeReachedExit3) {
    writeFile(dir + "/bad.txt", "fine\nbad\xFF\n");
    writeFile(dir + "/out.prn", "keep me");
    // Bad text, profiles or options exit with 2, while a printer that cannot be opened exits with
    // 3. The first three cases aim at the existing out.prn.
    const struct {
        std::string arguments;
        int exitCode;
        std::string error;
    } cases[] = {
        {"text " + dir + "/bad.txt -o " + dir + "/out.prn", 2,
         "pinprint: " + dir + "/bad.txt:2: invalid UTF-8 at byte 4 of the line\n"},
        {"text " + dir + "/in.txt --profile " + dir + "/fixed.toml --justify -o " + dir +
             "/out.prn",
         2,
         "pinprint: --justify needs a proportional font, and " + dir +
             "/fixed.toml has no [text] width_table\n"},
        {"text " + dir + "/none.txt -o " + dir + "/out.prn", 2,
         "pinprint: " + dir + "/none.txt: cannot read the text: No such file or directory\n"},
        {"text " + dir + "/in.txt --device " + dir + "/no/such/printer", 3,
         "pinprint: " + dir +
             "/no/such/printer: cannot open the printer: No such file or "
             "directory\n"},
    };
    for (const auto& c : cases) {
        const auto run = runPinprint(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(run.err, c.error) << c.arguments;
    }
    // One check after the loop covers the cases above that name out.prn, since a write by one of
    // them would still show here.
    EXPECT_EQ(readFile(dir + "/out.prn"), "keep me");
    // Counts what is in the folder, so a file added to SetUp changes the expected number.
    const auto entries = std::distance(std::filesystem::directory_iterator(dir), {});
    EXPECT_EQ(entries, 5) << "two profiles, in.txt, bad.txt and out.prn; no temporary left behind";
}

}  // namespace
