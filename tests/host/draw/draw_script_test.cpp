// Draw scripts: what they mean, and one clear line for everything that is wrong.
#include <gtest/gtest.h>

#include <string>

#include "host/draw/draw_script.hpp"

namespace {

using host::DrawCommand;
using host::parseDrawScript;

// The first number is both the default width and the widest page allowed, the last only the
// default height. The middle one is the step the page height is rounded up to when the drawing
// area is checked.
const host::ScriptLimits kLimits{1440, 24, 1980};

TEST(DrawScript, ParsesEveryCommandWithCommentsAndNumberForms) {
    std::string error;
    const auto script = parseDrawScript("chart.draw",
                                        "# a chart\n"
                                        "page 800 0x30   # two passes\n"
                                        "\n"
                                        "hspan 010 1 5 1\n"
                                        "vline 3 0 0x10 2\n"
                                        "rect 0 0 8 8 15\n"
                                        "line 0 0 100 47 3\n"
                                        "pattern dots 10 2 80 40 01 00\n"
                                        "fill 0 0 16 16 4 dots\n"
                                        "fill 0 0 16 16 4 dots 1 9\n",
                                        kLimits, &error);
    // An assertion rather than an expectation, because the lines below dereference the script.
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->width, 800);
    EXPECT_EQ(script->height, 48);
    // Ten lines give six commands: page only sets the size, and pattern only defines a name that
    // the fills carry with them. So index 3 is the line and 4 and 5 are the fills.
    ASSERT_EQ(script->commands.size(), 6u);
    EXPECT_EQ(script->commands[0].x, 10) << "leading zeros stay decimal";
    EXPECT_EQ(script->commands[1].length, 16);
    EXPECT_EQ(script->commands[3].kind, DrawCommand::Kind::line);
    // A row of 10 dots takes two whole bytes, so two rows need four. The spaces between the hex
    // pairs are dropped.
    EXPECT_EQ(script->commands[4].pattern->bits,
              (std::vector<std::uint8_t>{0x80, 0x40, 0x01, 0x00}));
    // Row 1 and bit 9 are the last ones a 10 x 2 pattern has, so this fill sits right at the upper
    // bounds.
    EXPECT_EQ(script->commands[5].startRow, 1);
    EXPECT_EQ(script->commands[5].startBit, 9);
}

TEST(DrawScript, DefaultsToTheProfilesPage) {
    std::string error;
    const auto script = parseDrawScript("a.draw", "rect 0 0 1 1 1\n", kLimits, &error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->width, 1440);
    EXPECT_EQ(script->height, 1980);
}

// A fill takes the pattern its name stands for at that point of the script, so redefining p must
// leave the earlier fill's bits alone.
TEST(DrawScript, LaterPatternDefinitionReplacesItForLaterFills) {
    std::string error;
    const auto script = parseDrawScript("a.draw",
                                        "pattern p 8 1 FF\nfill 0 0 8 1 1 p\n"
                                        "pattern p 8 1 0F\nfill 0 0 8 1 1 p\n",
                                        kLimits, &error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->commands[0].pattern->bits[0], 0xFF);
    EXPECT_EQ(script->commands[1].pattern->bits[0], 0x0F);
}

TEST(DrawScript, RejectsWithTheLineAndWhatIsWrong) {
    // Some limits are worked out from the arguments. A height of 65530 rounds up to 2731 bands of
    // 24 rows, 65544 in all. A pattern row fills whole bytes, so 9 x 2 dots need 2 x 2 = 4 bytes,
    // and 65535 x 9 dots need 8192 x 9 = 73728. The argument count is checked before the values:
    // the pattern of height 0 without HEX is reported for its missing argument.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"rect 0 0 1 1 1\npage 8 8\n", "s.draw:2: page must be the first command and appear once"},
        {"page 8 8\npage 8 8\n", "s.draw:2: page must be the first command and appear once"},
        {"page 0 8\n", "s.draw:1: W must be at least 1"},
        {"page 8 0\n", "s.draw:1: H must be at least 1"},
        {"page 1441 8\n", "s.draw:1: W 1441 is above 1440"},
        {"page 8 65530\n", "s.draw:1: H 65530 makes a drawing area of 65544 rows, more than 65535"},
        {"circle 1 2 3\n", "s.draw:1: unknown command 'circle'"},
        {"rect 0 0 1 1\n", "s.draw:1: wrong number of arguments: rect X Y W H COLOUR"},
        {"hspan 0 0 1 16\n", "s.draw:1: COLOUR 16 is above 15"},
        {"hspan -1 0 1 1\n", "s.draw:1: X '-1' is not a number (no negative values)"},
        {"vline 0 65536 1 1\n", "s.draw:1: Y 65536 is above 65535"},
        {"rect 0 0 0x 1 1\n", "s.draw:1: W '0x' is not a number"},
        {"line 0 0 16384 0 1\n", "s.draw:1: the line's extent exceeds 16383 dots"},
        {"fill 0 0 8 8 1 nowhere\n", "s.draw:1: pattern nowhere is not defined"},
        {"fill 0 0 8 8 1 p\npattern p 8 1 FF\n", "s.draw:1: pattern p is not defined"},
        {"pattern p 9 2 FF\n", "s.draw:1: pattern p of 9 x 2 dots needs 4 bytes of HEX, not 1"},
        {"pattern p 8 1 FG\n", "s.draw:1: HEX holds 'G', which is no hex digit"},
        {"pattern p 8 0 \n", "s.draw:1: wrong number of arguments: pattern NAME W H HEX"},
        {"pattern p 0 1 FF\n", "s.draw:1: a pattern is at least 1 x 1 dots"},
        {"pattern p 65535 9 00\n", "s.draw:1: pattern p holds 73728 bytes, more than 65535"},
        {"pattern p 8 2 FF 00\nfill 0 0 8 8 1 p 2 0\n", "s.draw:2: ROW 2 is above 1"},
        {"pattern p 8 2 FF 00\nfill 0 0 8 8 1 p 0 8\n", "s.draw:2: BIT 8 is above 7"},
        {"pattern p 8 2 FF 00\nfill 0 0 8 8 1 p 1\n",
         "s.draw:2: fill takes both ROW and BIT or neither"},
    };
    for (const auto& c : cases) {
        // A fresh string each time, so a message left by the case before cannot satisfy this one.
        std::string error;
        EXPECT_FALSE(parseDrawScript("s.draw", c.text, kLimits, &error)) << c.text;
        // The whole text is compared, so the script's name, the line number and the wording are
        // all fixed, and a second message added to the first would fail too.
        EXPECT_EQ(error, c.message) << c.text;
    }
}

// The root directory exists but cannot be read as a file, while the other path does not exist.
// Neither message has a line number, since no line was read, and both end with the system's own
// reason. The second call reuses the string, so it must replace the old message rather than add to
// it.
TEST(DrawScript, UnreadableScriptSaysWhy) {
    std::string error;
    EXPECT_FALSE(host::readDrawScript("/", kLimits, &error));
    EXPECT_EQ(error, "/: cannot read the script: Is a directory");
    EXPECT_FALSE(host::readDrawScript("/nonexistent/a.draw", kLimits, &error));
    EXPECT_EQ(error, "/nonexistent/a.draw: cannot read the script: No such file or directory");
}

}  // namespace
