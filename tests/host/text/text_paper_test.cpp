// pinprint text on the paper it prints on: any line spacing kept exact down the page, pages
// of a given length ended where their length says, margins, and the options' errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/cli_runner.hpp"
#include "tests/support/escp_text_reader.hpp"

namespace {

using testing_support::runPinprint;
using testing_support::scratchDirectory;
using testing_support::writeFile;

std::string numberedLines(int count) {
    std::string text;
    for (int line = 1; line <= count; ++line) text += "line " + std::to_string(line) + "\n";
    return text;
}

struct Printed {
    std::vector<std::int64_t> lineTops;  // ESC J units from the job's start to each line
    std::int64_t totalFeed = 0;
    int formFeeds = 0;
};

Printed readBack(const std::string& stream) {
    const std::vector<std::uint8_t> bytes(stream.begin(), stream.end());
    const auto read = testing_support::readTextStream(bytes, {}, 36);
    EXPECT_EQ(read.error, "");
    Printed printed;
    for (const auto& line : read.lines) {
        printed.totalFeed += line.feedBefore;
        if (!line.text.empty()) printed.lineTops.push_back(printed.totalFeed);
    }
    // The feed after the last line, to the end of its page.
    for (std::size_t at = stream.rfind('\r') + 1; at + 2 < stream.size() + 1; at += 3) {
        if (stream.compare(at, 2, "\x1BJ") == 0) printed.totalFeed += std::uint8_t(stream[at + 2]);
    }
    printed.formFeeds = read.formFeeds;
    return printed;
}

TEST(TextPaper, AnyLineSpacingStaysExactDownThePage) {
    const std::string dir = scratchDirectory("text-lpi");
    writeFile(dir + "/66.txt", numberedLines(66));
    const struct {
        const char* profile;
        int lpi;
        int unitsPerInch;  // of ESC J
    } cases[] = {
        {"lq-180", 8, 180},  // 22.5 units a line
        {"lq-180", 7, 180},  // 25.71
        {"fx-120", 7, 216},  // 30.86
        {"fx-120", 8, 216},  // 27: exact
        {"lq-180", 6, 180},  // the default, 30
    };
    for (const auto& c : cases) {
        const auto run = runPinprint("text " + dir + "/66.txt --fixed-pitch --profile " +
                                     c.profile + " --lpi " + std::to_string(c.lpi) + " -o -");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const Printed printed = readBack(run.out);
        ASSERT_EQ(printed.lineTops.size(), 66u) << c.profile << " " << c.lpi;
        for (int k = 0; k < 66; ++k) {
            EXPECT_EQ(printed.lineTops[k], std::lround(k * double(c.unitsPerInch) / c.lpi))
                << c.profile << " at " << c.lpi << " lpi, line " << k;
        }
        // The printer's form length is 11 in, in lines of 1/6 in whatever the spacing.
        EXPECT_NE(run.out.find("\x1B"
                               "C\x42"),
                  std::string::npos)
            << c.lpi;
        EXPECT_EQ(printed.formFeeds, 1) << "66 lines fit on 11 in at " << c.lpi << " lpi";
    }
}

TEST(TextPaper, APageLongerThanTheFormLengthCanSayIsOneForm) {
    // ESC C counts at most 127 lines of 1/6 in, 21 1/6 in: a profile's longer page gets no
    // form length and no breaks, where its form feeds would go to a length it never set.
    const std::string dir = scratchDirectory("text-long-page");
    std::string profile =
        testing_support::readFile(std::string(PINPRINT_SOURCE_DIR) + "/profiles/lq-180.toml");
    for (const auto& [height, breaks] : {std::pair{"3810", 1}, std::pair{"3840", 0}}) {
        std::string tall = profile;
        tall.replace(tall.find("height = 1980"), 13, std::string("height = ") + height);
        writeFile(dir + "/tall.toml", tall);
        writeFile(dir + "/200.txt", numberedLines(200));
        const auto run = runPinprint("text " + dir + "/200.txt --fixed-pitch --profile " + dir +
                                     "/tall.toml -o -");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Printed printed = readBack(run.out);
        // 3810 rows are 127 sixths of an inch: 127 lines a page; 3840 are more than ESC C says.
        EXPECT_EQ(printed.formFeeds, 1 + breaks) << height;
        EXPECT_EQ(run.out.find("\x1B"
                               "C\x7F") != std::string::npos,
                  breaks == 1)
            << height;
    }
}

TEST(TextPaper, PagesOfAGivenLengthEndExactlyWithTheirMargins) {
    const std::string dir = scratchDirectory("text-page-length");
    writeFile(dir + "/130.txt", numberedLines(130));
    // 297 mm is 2104.72 units; an inch at the top and half an inch at the bottom leave
    // 10.19 in, 61 lines at 6 lpi. Page p's line j is round(p x 2104.72) + 180 + 30 j down.
    const auto run = runPinprint("text " + dir +
                                 "/130.txt --page-length 297mm --margins 1in,0,0.5in,0.5in -o -");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Printed printed = readBack(run.out);
    ASSERT_EQ(printed.lineTops.size(), 130u);
    const double length = 297 / 25.4 * 180;
    for (int line = 0; line < 130; ++line) {
        const int page = line / 61, row = line % 61;
        EXPECT_EQ(printed.lineTops[line], std::lround(page * length) + 180 + 30 * row)
            << "line " << line;
    }
    EXPECT_EQ(printed.formFeeds, 0) << "the pages end by feeding the rest";
    EXPECT_EQ(printed.totalFeed, std::lround(3 * length)) << "the third page fed out";
    EXPECT_NE(run.out.find("\x1Bl\x05"), std::string::npos) << "half an inch on the left";
    EXPECT_EQ(run.out.find("\x1B"
                           "C"),
              std::string::npos)
        << "no form length";
}

// A length in dots is on the profile's vertical grid: 1980 dots at 180 an inch, 792 at 72,
// are 11 in, and a fraction of a dot is as exact as a fraction of an inch.
TEST(TextPaper, APageLengthInDotsIsOnTheProfilesGrid) {
    const std::string dir = scratchDirectory("text-page-dots");
    writeFile(dir + "/130.txt", numberedLines(130));
    const struct {
        const char* profile;
        const char* dots;
        const char* length;
    } cases[] = {
        {"lq-180", "1980", "11in"}, {"fx-120", "792", "11in"}, {"lq-180", "1980.9", "11.005in"}};
    for (const auto& c : cases) {
        const std::string text = "text " + dir + "/130.txt --profile " + c.profile;
        const auto inDots = runPinprint(text + " --page-length " + c.dots + " -o -");
        const auto inUnits = runPinprint(text + " --page-length " + c.length + " -o -");
        ASSERT_EQ(inDots.exitCode, 0) << inDots.err;
        ASSERT_EQ(inUnits.exitCode, 0) << inUnits.err;
        EXPECT_EQ(inDots.out, inUnits.out) << c.profile << " " << c.dots;
        EXPECT_EQ(readBack(inDots.out).formFeeds, 0) << c.profile;
    }
}

TEST(TextPaper, OptionsThatCannotBeMetAreOneLineOrAWarning) {
    const std::string dir = scratchDirectory("text-paper-errors");
    writeFile(dir + "/in.txt", "text\n");
    const struct {
        std::string options;
        int exitCode;
        std::string err;
    } cases[] = {
        {"--cpi 11", 2, "pinprint: --cpi 11: choose 10, 12 or 15\n"},
        {"--lpi 0", 2, "pinprint: --lpi 0: give a whole number from 1 to 216\n"},
        {"--lpi 217", 2, "pinprint: --lpi 217: give a whole number from 1 to 216\n"},
        {"--margins 1in,2in,3in", 2,
         "pinprint: --margins 1in,2in,3in: give one length, two (top and bottom, then the "
         "sides) or four (top, right, bottom, left)\n"},
        {"--margins 1ft", 2,
         "pinprint: --margins 1ft: expected a length such as 11in, 297mm, 70mm or 36pt\n"},
        {"--margins 1in,1ft", 2,
         "pinprint: --margins 1in,1ft: 1ft: expected a length such as 11in, 297mm, 70mm or "
         "36pt\n"},
        {"--margins 100.001in", 2,
         "pinprint: --margins 100.001in: the length must be at most 100in\n"},
        {"--page-length 0in", 2,
         "pinprint: --page-length 0in: the length must be above 0 and at most 100in\n"},
        // Margins that leave no line are left out, as CUPS's options are: 30 pt at the top
        // and bottom of an inch leave one line of 12 pt, 31 pt none.
        {"--page-length 1in --margins 0.417in,0", 0, ""},
        {"--page-length 1in --margins 0.431in,0", 0,
         "pinprint: warning: page-top 31 and page-bottom 31 leave no line on the page; the "
         "margins are left out\n"},
        {"--margins 0,7.5in,0,0", 0,
         "pinprint: warning: page-left 0 and page-right 540 leave less than an inch of the "
         "printable width; the margins are left out\n"},
        // A line is at least one feed unit.
        {"--lpi 180", 0, ""},
        {"--lpi 181", 0,
         "pinprint: warning: lpi 181: the paper feeds in 1/180 in, at most that many lines an "
         "inch; 6 lines an inch print\n"},
    };
    for (const auto& c : cases) {
        const auto run = runPinprint("text " + dir + "/in.txt " + c.options + " -o -");
        EXPECT_EQ(run.exitCode, c.exitCode) << c.options;
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "") << c.options;
        } else {
            EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << c.options;
        }
    }
}

}  // namespace
