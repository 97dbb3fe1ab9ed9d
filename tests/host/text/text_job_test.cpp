// The text job end to end: the real host and module, the bundled lq-180 profile and the
// shipped width table; the stream is read back by a model of the printer.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/profile/profile.hpp"
#include "host/text/text_job.hpp"
#include "tests/support/module_host.hpp"
#include "tests/support/escp_text_reader.hpp"

namespace {

using testing_support::hexBytes;
using testing_support::Load;
using testing_support::ModuleHost;
using testing_support::PrintedLine;
using testing_support::readTextStream;
using testing_support::toHex;
using Bytes = std::vector<std::uint8_t>;
using Kind = host::JobOutcome::Kind;

// The same file plays two parts: the proportional profile names it as its width table, and the
// fixture reads its bytes to work out the widths a test expects.
const std::string kTablePath = std::string(PINPRINT_SOURCE_DIR) + "/profiles/lq-roman.widths";
constexpr std::int32_t kLineWidth = 2880;  // 8 in at 360 width units an inch
// Ten characters an inch at 360 units an inch, so 2880 / 36 = 80 characters fill a line.
constexpr std::int32_t kFixedWidth = 36;

// Its words are parted by single spaces and it has no line break of its own, so each break found
// in the printed text before its end was put there by the job.
const char* const kParagraph =
    "Dot-matrix printers build every character from a column of pins that strike an inked "
    "ribbon, and a proportional font gives each letter its own width, so that a narrow i and "
    "a broad W sit together as they would in a book. Measuring a word therefore means adding "
    "up the widths of its letters, and a line breaks before the first word that would pass "
    "the right margin; justified lines then spread what is left over the spaces between "
    "their words, moving the head right in steps of two width units.";

// Splits at any run of white space, so two texts compare equal whenever their words and the order
// of them agree, wherever the lines broke.
std::vector<std::string> words(const std::string& text) {
    std::istringstream stream(text);
    return {std::istream_iterator<std::string>(stream), std::istream_iterator<std::string>()};
}

// Holds two copies of one printer profile that differ in the width table alone, so a test picks
// proportional or fixed-pitch text by the profile it prints with. GoogleTest builds a new fixture
// for each test, so options changed in one test do not reach the next.
class TextJob : public ::testing::Test {
  protected:
    TextJob() {
        host::ProfileError error;
        auto loaded = host::loadProfile(host::resolveProfilePath("lq-180"), &error);
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor. The test body therefore still runs after a failed load, with
        // default profiles.
        EXPECT_TRUE(loaded) << error.message;
        if (loaded) fixed = *loaded;
        // Emptied here whatever the loaded profile says, so that `fixed` has no table.
        fixed.text.widthTable.clear();
        proportional = fixed;
        proportional.text.widthTable = kTablePath;
        std::ifstream file(kTablePath, std::ios::binary);
        // One byte a character, counted from the space: the width of c is table[c - 0x20], and
        // table[0] is the space itself.
        table.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        options.inputName = "in.txt";
        // Zero pauses keep the tests that refuse sends from sleeping between retries.
        options.retry.firstPause = options.retry.longestPause = std::chrono::milliseconds(0);
    }

    // Clears the sink and the warnings first, so both hold the last job alone. A test that
    // compares two jobs must copy the first one's bytes before it prints again.
    host::JobOutcome print(const host::Profile& profile, const std::string& text) {
        mh.sink.clear();
        warnings.clear();
        return host::printText(mh.host, profile, text, options, &warnings);
    }
    // Must be told the same kind of text as the last print used: with an empty table the reader
    // has kFixedWidth to measure by, and the positions it reports would be wrong for proportional
    // text.
    testing_support::ReadText read(bool withTable) {
        return readTextStream(mh.sink.bytes(), withTable ? table : Bytes{}, kFixedWidth);
    }

    ModuleHost mh{Load::inProcess};
    host::Profile fixed;
    host::Profile proportional;
    Bytes table;
    host::TextJobOptions options;
    std::vector<std::string> warnings;
};

// Checks greedy breaking from both sides: no line passes the margin, and no line ends while the
// next word would still have fitted.
TEST_F(TextJob, WrapsBeforeTheWordThatWouldPassTheMargin) {
    for (const bool withTable : {true, false}) {
        SCOPED_TRACE(withTable ? "proportional" : "fixed pitch");
        ASSERT_EQ(
            print(withTable ? proportional : fixed, std::string(kParagraph) + "\nEnd.\n").kind,
            Kind::done);
        const auto result = read(withTable);
        ASSERT_EQ(result.error, "");
        const std::vector<PrintedLine>& lines = result.lines;
        ASSERT_GE(lines.size(), 4u);
        ASSERT_EQ(lines.back().text, "End.");
        const std::int32_t space = withTable ? table[0] : kFixedWidth;
        std::string printed;
        // Stops before the final "End." line, which is there to give the paragraph a line after
        // it.
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            printed += lines[i].text + " ";
            EXPECT_LE(lines[i].maxX, kLineWidth) << lines[i].text;
            EXPECT_EQ(lines[i].moves, 0);
            // The paragraph's own last line is left out: it ended because the text did, not
            // because the next word was too wide.
            if (i + 2 < lines.size()) {
                const PrintedLine& next = lines[i + 1];
                // A negative firstGap means the line has no gap, so its single word reaches to
                // endX.
                const std::int32_t firstWord = next.firstGap < 0 ? next.endX : next.firstGap;
                // For example, a line ending at 2700 with a 36 unit space was rightly broken if
                // the next word is 145 or wider: 2700 + 36 + 145 = 2881.
                EXPECT_GT(lines[i].endX + space + firstWord, kLineWidth) << lines[i].text;
            }
            EXPECT_EQ(lines[i].feedBefore, i == 0 ? 0u : 30u);  // ESC J 30: 1/6 in
        }
        // No word was lost, doubled or split at a break.
        EXPECT_EQ(words(printed), words(kParagraph));
    }
}

// The plain print comes first, with justify still off, and serves as the reference: justifying may
// move words but must not change where lines break.
TEST_F(TextJob, JustifiedLinesReachTheMarginAsCloselyAsMovesGo) {
    ASSERT_EQ(print(proportional, std::string(kParagraph) + "\nEnd.\n").kind, Kind::done);
    const auto plain = read(true);
    options.justify = true;
    ASSERT_EQ(print(proportional, std::string(kParagraph) + "\nEnd.\n").kind, Kind::done);
    const auto justified = read(true);
    ASSERT_EQ(justified.error, "");
    ASSERT_EQ(justified.lines.size(), plain.lines.size());
    // The line after it is "End.", a paragraph of one line, so neither of these two may be
    // stretched.
    const std::size_t last = justified.lines.size() - 2;  // the paragraph's last line
    for (std::size_t i = 0; i < justified.lines.size(); ++i) {
        const PrintedLine& line = justified.lines[i];
        EXPECT_EQ(line.text, plain.lines[i].text) << "the same breaks";
        if (i < last) {
            // Moves go in steps of two width units: an odd shortfall leaves one unit.
            EXPECT_GE(line.endX, kLineWidth - 1) << line.text;
            EXPECT_LE(line.maxX, kLineWidth) << line.text;
            EXPECT_GT(line.moves, 0);
        } else {
            EXPECT_EQ(line.moves, 0) << "the last line of a paragraph is not stretched";
        }
    }
}

TEST_F(TextJob, StreamOfNationalAndGraphicCharactersFeedAndPages) {
    ASSERT_EQ(print(fixed, "Gr\u00FC\u00DFe \u00A35 \u2500\u2122\n\n\nx\fy\n").kind, Kind::done);
    // Each national character is wrapped in a switch to its set and back to USA, and the graphic
    // one in a switch of character table. The feed after x's forerunner line is held back until x
    // prints, which is how three line ends become one command of 3 x 30 = 90 units. The line end
    // after y is followed by the form feed with no ESC J between.
    const std::string expected =
        "1b 40 1b 52 00 1b 74 00 1b 43 42 "  // reset, USA, italic table, 66 lines
        "1b 78 01 1b 50 "                    // letter quality, 10 cpi
        "47 72 1b 52 02 7d 1b 52 00 1b 52 02 7e 1b 52 00 65 20 "  // Grüße
        "1b 52 03 23 1b 52 00 35 20 "                             // £5
        "1b 74 01 c4 1b 74 00 3f 0d "                             // ─ and ™ as ?
        "1b 4a 5a 78 0d "  // two blank lines and a line end: 90/180 in, in one ESC J
        "0c 79 0d 0c";     // form feed, y, and the last page ejected
    EXPECT_EQ(toHex(mh.sink.bytes()), expected);
    // The other special characters were all found in some set or table, so just the trademark sign
    // is counted.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "in.txt:1: 1 character has no printer character and prints as '?' (the first: "
              "U+2122 '\u2122')");
}

// Each expected opening ends with 41, the printed A, which proves that no further command stands
// between the set-up and the text.
TEST_F(TextJob, FixedPitchKeepsTheQualityOfThe24PinFont) {
    host::ProfileError error;
    const auto nine = host::loadProfile(host::resolveProfilePath("fx-120"), &error);
    ASSERT_TRUE(nine) << error.message;
    // The part all four cases share: reset, USA set, italic table and a form of 0x42 = 66 lines.
    const std::string start = "1b 40 1b 52 00 1b 74 00 1b 43 42 ";
    const struct {
        const char* what;
        // A reference, not a copy, so the profiles, `nine` among them, must outlive the table.
        const host::Profile& profile;
        bool fixedPitch;
        std::string opening;
    } cases[] = {
        {"proportional", proportional, false, start + "1b 78 01 1b 70 01 41"},
        {"--fixed-pitch with a width table", proportional, true, start + "1b 78 01 1b 50 41"},
        {"24-pin without a width table", fixed, false, start + "1b 78 01 1b 50 41"},
        {"9-pin", *nine, false, start + "1b 50 41"},
    };
    for (const auto& c : cases) {
        options.fixedPitch = c.fixedPitch;
        ASSERT_EQ(print(c.profile, "A").kind, Kind::done) << c.what;
        EXPECT_EQ(toHex(mh.sink.bytes()).substr(0, c.opening.size()), c.opening) << c.what;
    }
}

// A carriage return inside a line starts a second strike over the first: ESC J 0 prints without
// feeding, ESC $ 0 returns to the left edge, and the underscores follow. A backspace in
// proportional text becomes a relative move, since the step back depends on the width of the
// character before it.
TEST_F(TextJob, OverprintsStrikesInPassesOfTheirOwnAndOverstrikesWithPlaceholders) {
    ASSERT_EQ(print(proportional, "Title\r_____\n_\bA\n").kind, Kind::done);
    const auto move = static_cast<std::uint16_t>(-(table[0x5F - 0x20] >> 1));
    const Bytes opening = hexBytes("1b 40 1b 52 00 1b 74 00 1b 43 42 1b 78 01 1b 70 01");
    Bytes expected = opening;
    for (const Bytes& part :
         {Bytes{'T', 'i', 't', 'l', 'e'}, hexBytes("1b 4a 00 1b 24 00 00"),
          Bytes{'_', '_', '_', '_', '_', 0x0D}, hexBytes("1b 4a 1e 5f 1b 5c"),
          Bytes{static_cast<std::uint8_t>(move), static_cast<std::uint8_t>(move >> 8), 'A', 0x0D},
          Bytes{0x0C}}) {
        expected.insert(expected.end(), part.begin(), part.end());
    }
    EXPECT_EQ(toHex(mh.sink.bytes()), toHex(expected));
    bool flushed = false;
    // Looks for the command as a send of its own, which the joined bytes compared above cannot
    // show.
    for (const Bytes& send : mh.sink.sends()) flushed = flushed || send == hexBytes("1b 4a 00");
    EXPECT_TRUE(flushed) << "the first strike is printed by the module's flushLine";

    // At fixed pitch every character is equally wide, so a plain backspace, 08, goes back exactly
    // one.
    ASSERT_EQ(print(fixed, "_\bA\n").kind, Kind::done);
    EXPECT_NE(toHex(mh.sink.bytes()).find("5f 08 41 0d"), std::string::npos);
}

// Each ä is 36 units wide, so the 100 of them break into 80 and 20. With the 68 short lines that
// makes 70 printed lines, 66 on the first page and 4 on the second. The two form feeds are the
// page break and the final eject.
TEST_F(TextJob, WordsWiderThanTheLineBreakBetweenCharactersAndPagesBreakAfter66Lines) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "\u00E4";  // seven bytes each, never split
    text += "\n";
    for (int i = 0; i < 68; ++i) text += "line " + std::to_string(i) + "\n";
    ASSERT_EQ(print(fixed, text).kind, Kind::done);
    const auto result = read(false);
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.lines.size(), 70u);
    // The expected asterisks stand for the national characters, one for each, so the counts show
    // that no sequence was cut in two.
    EXPECT_EQ(result.lines[0].text, std::string(80, '*'));
    EXPECT_EQ(result.lines[1].text, std::string(20, '*'));
    EXPECT_EQ(result.lines[65].page, 0);
    EXPECT_EQ(result.lines[66].page, 1);
    EXPECT_EQ(result.lines[66].feedBefore, 0u) << "a new page starts at its top";
    EXPECT_EQ(result.formFeeds, 2);

    // A word so long that its width passes 0xFFFF by less than a line must still break:
    // the module's u16 result would wrap to a width that seems to fit.
    const int w = table['W' - 0x20];
    // Rounds 65536 / w up, the smallest count whose width no longer fits 16 bits. With w = 60 it
    // is 1093 characters, 65580 units, which would wrap to 44.
    const std::size_t count = (0x10000 + w - 1) / w;
    ASSERT_EQ(print(proportional, std::string(count, 'W') + "\n").kind, Kind::done);
    const auto wide = read(true);
    ASSERT_EQ(wide.error, "");
    std::size_t printed = 0;
    for (const PrintedLine& line : wide.lines) {
        EXPECT_LE(line.maxX, kLineWidth);
        printed += line.text.size();
    }
    // The width check alone would pass if characters were dropped, so they are counted too.
    EXPECT_EQ(printed, count);
}

TEST_F(TextJob, BusyPrinterGetsTheSameStreamAndADeadOneNamesTheLine) {
    options.justify = true;
    const std::string text = std::string(kParagraph) + "\nTitle\r_____\n";
    ASSERT_EQ(print(proportional, text).kind, Kind::done);
    // A copy, because the next print clears the sink.
    const Bytes reference = mh.sink.bytes();
    // Every send is refused once before it goes through: the job's own, moveRight's and
    // flushLine's.
    mh.sink.failWhen = [refuse = false](std::uint64_t, std::span<const std::uint8_t>) mutable {
        refuse = !refuse;
        // The flag flips before it is tested and lives in the mutable lambda, so attempts go busy,
        // sent, busy, sent, and one retry is enough for each send.
        return refuse ? host::kBusy : host::kSent;
    };
    ASSERT_EQ(print(proportional, text).kind, Kind::done);
    EXPECT_EQ(toHex(mh.sink.bytes()), toHex(reference));

    mh.sink.failWhen = [](std::uint64_t attempt, std::span<const std::uint8_t>) {
        return attempt > 4 ? host::kFailed : host::kSent;
    };
    options.retry.retries = 3;
    const host::JobOutcome outcome = print(proportional, text);
    EXPECT_EQ(outcome.kind, Kind::gaveUp);
    EXPECT_NE(outcome.message.find("; gave up at in.txt:1"), std::string::npos) << outcome.message;
}

TEST_F(TextJob, BadInputIsRefusedBeforeAnythingIsSent) {
    host::Profile oddPitch = fixed;
    // 360 / 40 is 9 characters an inch, a pitch the message does not offer.
    oddPitch.text.fixedWidth = 40;
    host::Profile oddUnit = proportional;
    oddUnit.text.widthUnit = 300;
    host::Profile shortTable = proportional;
    // The file holds 366 bytes; starting 10 bytes in, the table would need to reach 376.
    shortTable.text.tablePosition = 10;
    host::Profile missingTable = proportional;
    missingTable.text.widthTable = "/nonexistent/table.widths";
    // In the first text C3 opens a two-byte character but 28 does not continue it. The second
    // encodes a surrogate, U+D800, which UTF-8 does not allow although its bytes have the right
    // shape.
    const struct {
        const host::Profile* profile;
        bool justify;
        const char* text;
        std::string message;
    } cases[] = {
        {&fixed, false, "fine\nbad \xC3\x28 byte\n",
         "in.txt:2: invalid UTF-8 at byte 5 of the line"},
        {&fixed, false, "\xED\xA0\x80", "in.txt:1: invalid UTF-8 at byte 1 of the line"},
        {&fixed, true, "x",
         "--justify needs a proportional font, and " + fixed.path + " has no [text] width_table"},
        {&oddPitch, false, "x",
         fixed.path + ": [text] fixed_width 40 at width_unit 360 is no "
                      "pitch the printer has (10, 12 or 15 characters an inch)"},
        {&oddUnit, false, "x",
         fixed.path + ": [text] width_unit 300: proportional text needs "
                      "360 (letter quality) or 240 (draft)"},
        {&shortTable, false, "x",
         kTablePath + ": 366 bytes; a width table at table_position 10 "
                      "needs 376"},
        {&missingTable, false, "x",
         "/nonexistent/table.widths: cannot read the width table: No such file or directory"},
    };
    for (const auto& c : cases) {
        options.justify = c.justify;
        const host::JobOutcome outcome = print(*c.profile, c.text);
        EXPECT_EQ(outcome.kind, Kind::badInput) << c.message;
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_TRUE(mh.sink.bytes().empty()) << c.message;
    }
    // Checked after all the cases, so a block kept by any of the refusals would show here.
    EXPECT_EQ(mh.host.memory().blocksHeld(), 0u) << "the width table block is given back";
}

}  // namespace

// A stop asked at every question in turn: the printer gets the stream of the whole job cut
// after a printed line (or a page break), and the page that line is on is ejected; nothing
// is ejected twice and no blank sheet goes out.
TEST_F(TextJob, AStopEndsTheJobAfterAWholeLineAndEjectsItsPage) {
    // Mixes what a stop could cut badly: wrapped lines, a blank line, an overstruck line that must
    // not end between its strikes, and form feeds right after a line and after blank lines.
    const std::string text = std::string(kParagraph) + "\n\nTitle\r_____\n\fpage two\n\n\fend\n";
    ASSERT_EQ(print(proportional, text).kind, Kind::done);
    const std::string whole(mh.sink.bytes().begin(), mh.sink.bytes().end());

    std::string previous;
    // Has no bound of its own: stopAt grows until it passes the number of questions the job asks,
    // and that first unstopped run ends the loop.
    for (int stopAt = 0;; ++stopAt) {
        int questions = 0;
        // Answers no stopAt times and yes from then on; with stopAt 3 the fourth question is the
        // first to get a yes.
        options.stopRequested = [&] { return questions++ >= stopAt; };
        const host::JobOutcome outcome = print(proportional, text);
        ASSERT_EQ(outcome.kind, Kind::done) << outcome.message;
        const std::string got(mh.sink.bytes().begin(), mh.sink.bytes().end());
        if (!outcome.stopped) {
            EXPECT_EQ(got, whole);
            EXPECT_GT(stopAt, 10) << "the job asked between its lines";
            break;
        }
        SCOPED_TRACE("stopped at question " + std::to_string(stopAt));
        if (stopAt == 0) {
            EXPECT_EQ(got, "") << "a job stopped before it starts sends nothing";
            continue;
        }
        // Cut after a line's CR and ejected, or cut at a page break (or after the opening).
        const bool ejected = got.ends_with("\r\f");
        // The ejecting form feed is taken off before comparing, since the whole job may go on with
        // another line at that point.
        const std::string cut = ejected ? got.substr(0, got.size() - 1) : got;
        EXPECT_TRUE(whole.starts_with(cut)) << toHex(Bytes(got.begin(), got.end()));
        // A stream without a carriage return holds the opening alone; no line was printed, so
        // there is no page to eject.
        EXPECT_TRUE(got.ends_with("\f") || got.find('\r') == std::string::npos)
            << "a page with lines on it is ejected";
        EXPECT_FALSE(got.ends_with("\f\f"));
        // Stopping one question later may add output but never take any away.
        EXPECT_GE(got.size(), previous.size());
        previous = got;
    }
}
