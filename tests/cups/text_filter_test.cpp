// texttopinprint run as CUPS runs it: the text job with the profile of the queue's
// resolution, and the options of CUPS's text filter where the printer can do them.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>

#include "tests/cups/filter_runner.hpp"
#include "tests/support/cli_runner.hpp"

namespace {

std::string textFile(const std::string& name, const std::string& text) {
    static const std::string folder = testing_support::scratchDirectory("texts");
    const std::string path = folder + "/" + name;
    testing_support::writeFile(path, text);
    return path;
}

bool has(const std::string& stream, const std::string& bytes) {
    return stream.find(bytes) != std::string::npos;
}

TEST(TextFilter, HonoursTheTextOptionsThePrinterCanDo) {
    const std::string twoLines = textFile("two-lines.txt", "one\ntwo\n");
    std::string longLine;
    for (int word = 0; word < 60; ++word) longLine += "words ";
    const std::string wide = textFile("long-line.txt", longLine + "\n");
    const std::string fourLines = textFile("four-lines.txt", "one\ntwo\nthree\nfour\n");
    const std::string nul(1, '\0');

    struct Case {
        const char* name;
        const char* ppd;
        const std::string& input;
        const char* options;
        std::string present;  // bytes the stream holds
        std::string absent;   // bytes it does not
        const char* log;      // a line of the log
    };
    const Case cases[] = {
        {"10 cpi by default", "pinprint-24pin.ppd", twoLines, "", "\x1bP", "\x1bp\x01",
         "INFO: printing text with profile lq-180"},
        {"prettyprint is proportional", "pinprint-24pin.ppd", twoLines, "prettyprint", "\x1bp\x01",
         "\x1bP", "INFO:"},
        {"prettyprint is justified", "pinprint-24pin.ppd", wide, "prettyprint", "\x1b\\", "",
         "INFO:"},
        {"prettyprint with cpi is fixed", "pinprint-24pin.ppd", twoLines, "prettyprint cpi=12",
         "\x1bM", "\x1bp\x01", "INFO:"},
        {"cpi 12 is fixed pitch", "pinprint-24pin.ppd", twoLines, "cpi=12", "\x1bM", "\x1bp\x01",
         "INFO:"},
        {"cpi 17 is no pitch: 10 print", "pinprint-24pin.ppd", twoLines, "cpi=17", "\x1bP", "\x1bM",
         "WARNING: cpi=17: choose 10, 12 or 15; the option is left out\n"},
        {"lpi 8 on a 9-pin printer", "pinprint-9pin.ppd", twoLines, "lpi=8", "one\r\x1bJ\x1b",
         "\x1bJ\x24", "INFO:"},
        // 22.5 units a line: the first 23, the fraction carried.
        {"lpi 8 on a 24-pin printer", "pinprint-24pin.ppd", twoLines, "lpi=8",
         "one\r\x1bJ\x17two\r", "", "INFO:"},
        // A 1.5 in label: the second line ends 1/6 in down, 240 units from the label's end.
        {"media names a label", "pinprint-24pin.ppd", twoLines, "media=Label3.5x1.5in",
         "two\r\x1bJ\xf0", "\x1bJ\xff", "INFO:"},
        // An inch off the top of every page; an inch off a label's end leaves it 3 lines.
        {"page-top an inch", "pinprint-24pin.ppd", twoLines, "page-top=72",
         "\x1bJ\xb4one\r\x1bJ\x1etwo", "", "INFO:"},
        {"page-bottom an inch", "pinprint-24pin.ppd", fourLines,
         "media=Label3.5x1.5in page-bottom=72",
         "three\r\x1bJ\xd2"
         "four",
         "", "INFO:"},
        {"a PageSize the PPD lacks", "pinprint-24pin.ppd", twoLines, "PageSize=Tabloid",
         "two\r\x1bJ\xff", "", "WARNING: PageSize=Tabloid: the PPD has no such paper"},
        {"page-left half an inch", "pinprint-24pin.ppd", twoLines, "page-left=36", "\x1bP\x1bl\x05",
         "", "INFO:"},
        {"the resolution's profile", "pinprint-24pin.ppd", twoLines, "Resolution=360x180dpi", "one",
         "", "INFO: printing text with profile lq-360"},
        {"a long line wraps", "pinprint-24pin.ppd", wide, "", "words\r\x1bJ\x1ewords", "", "INFO:"},
        {"wrap=false cuts it", "pinprint-24pin.ppd", wide, "wrap=false", "words",
         "\r\x1bJ\x1e"
         "words",
         "INFO:"},
        {"wrap=maybe", "pinprint-24pin.ppd", twoLines, "wrap=maybe", "one", "",
         "WARNING: wrap=maybe: give true or false (yes, no, on, off); the option is left out\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run =
            testing_support::runFilter({"texttopinprint", c.ppd, c.input, c.options, {}});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(has(run.out, c.present));
        if (!c.absent.empty()) {
            EXPECT_FALSE(has(run.out, c.absent));
        }
        EXPECT_TRUE(has(run.err, c.log)) << run.err;
        EXPECT_FALSE(has(run.out, "\x1b*")) << "no bit images";
    }
}

// Numbers from the job's options are checked before they become integers: beyond their
// range, or not finite, the option is left out with one warning; the bounds themselves pass
// (216 lines an inch then finds the paper feeds in 1/180 in).
TEST(TextFilter, NumbersOutsideTheirRangeAreLeftOutWithAWarning) {
    const std::string text = textFile("numbers.txt", "one\n");
    struct Case {
        const char* options;
        const char* log;  // a line of the log
    };
    const Case cases[] = {
        {"cpi=1e30", "WARNING: cpi=1e30: choose 10, 12 or 15; the option is left out\n"},
        {"cpi=12.5", "WARNING: cpi=12.5: choose 10, 12 or 15"},
        {"cpi=15", "INFO: printing"},
        {"lpi=1e30", "WARNING: lpi=1e30: give a whole number from 1 to 216; the option is left"},
        {"lpi=-inf", "WARNING: lpi=-inf: give a whole number from 1 to 216"},
        {"lpi=217", "WARNING: lpi=217: give a whole number from 1 to 216"},
        {"lpi=216", "WARNING: lpi 216: the paper feeds in 1/180 in"},
        {"page-left=nan",
         "WARNING: page-left=nan: expected a length such as 11in, 297mm, 70mm "
         "or 36pt; the option is left out\n"},
        {"page-right=inf", "WARNING: page-right=inf: expected a length"},
        {"page-top=7200.001", "WARNING: page-top=7200.001: the length must be at most 100in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const auto run = testing_support::runFilter(
            {"texttopinprint", "pinprint-24pin.ppd", text, c.options, {}});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(has(run.out, "one"));
        EXPECT_TRUE(has(run.err, c.log)) << run.err;
        EXPECT_FALSE(has(run.err, "-2147483648")) << run.err;
    }
}

// CUPS hands the filter its spool file (or standard input); a warning names the job's
// document by its title, or "the document" when it has none, never the spool file.
TEST(TextFilter, WarningsNameTheDocumentByTheJobsTitle) {
    const std::string spooled = textFile("d00007-001", "fine\nGr\u00FC\u00DFe \u2122\n");
    struct Case {
        bool asArgument;
        std::string title;
        std::string named;
    };
    const Case cases[] = {
        {true, "letter.txt", "letter.txt"},
        {false, "letter.txt", "letter.txt"},
        {true, "", "the document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + (c.asArgument ? " as an argument" : " on standard input"));
        testing_support::FilterCall call{"texttopinprint", "pinprint-24pin.ppd", spooled, "", {}};
        call.inputAsArgument = c.asArgument;
        call.title = c.title;
        const auto run = testing_support::runFilter(call);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(has(run.err, "WARNING: " + c.named +
                                     ":2: 1 character has no printer character and prints as "
                                     "'?' (the first: U+2122"))
            << run.err;
        EXPECT_FALSE(has(run.err, "d00007")) << run.err;
    }
}

TEST(TextFilter, CopiesAreAWholeNumberFromOneTo9999) {
    const std::string text = textFile("copies-range.txt", "copy\n");
    for (const char* copies : {"0", "10000", "2.5", "99999999999999999999", "x"}) {
        SCOPED_TRACE(copies);
        const auto run = testing_support::runFilter(
            {"texttopinprint", "pinprint-24pin.ppd", text, "", {}, copies});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, std::string("ERROR: copies ") + copies +
                               ": give a whole number from 1 to 9999\n");
        EXPECT_EQ(run.out, "");
    }
}

TEST(TextFilter, MakesTheCopiesEachOnPagesOfItsOwn) {
    const std::string text = textFile("copies.txt", "copy\n");
    const auto one =
        testing_support::runFilter({"texttopinprint", "pinprint-24pin.ppd", text, "", {}});
    const auto three =
        testing_support::runFilter({"texttopinprint", "pinprint-24pin.ppd", text, "", {}, "3"});
    ASSERT_EQ(three.exitCode, 0) << three.err;
    EXPECT_EQ(three.out, one.out + one.out + one.out);
}

TEST(TextFilter, WithoutAPinprintPpdTheJobFailsInOneLine) {
    const std::string text = textFile("plain.txt", "text\n");
    const std::string notOurs = textFile("other.ppd", "*PPD-Adobe: \"4.3\"\n*NickName: \"x\"\n");
    const auto run = testing_support::runFilter({"texttopinprint", notOurs, text, "", {}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(has(run.err, "ERROR: ")) << run.err;
    EXPECT_TRUE(has(run.err, "names no *pinprintProfile")) << run.err;
    EXPECT_EQ(run.out, "");
}

// SIGTERM (a cancelled job) once the pipe to the printer is full: the text ends after a
// whole line, its page is fed out, and what went out is the job's stream as it prints
// uncancelled.
TEST(TextFilter, ACancelledJobEndsAfterAWholeLineAndEjectsItsPage) {
    std::string many;
    for (int line = 0; line < 40000; ++line) many += "line " + std::to_string(line) + " of many\n";
    const std::string text = textFile("many-lines.txt", many);
    const auto whole =
        testing_support::runFilter({"texttopinprint", "pinprint-24pin.ppd", text, "", {}});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;

    testing_support::FilterCall call{"texttopinprint", "pinprint-24pin.ppd", text, "", {}};
    call.whileRunning = [](pid_t filter, int stream) {
        testing_support::waitUntilTheStreamIsFull(stream);
        ::kill(filter, SIGTERM);
    };
    const auto cancelled = testing_support::runFilter(call);
    EXPECT_EQ(cancelled.exitCode, 0) << cancelled.err;
    EXPECT_TRUE(has(cancelled.err, "INFO: cancelled")) << cancelled.err;
    const std::string& out = cancelled.out;
    // A whole line, then the rest of the page fed with ESC J.
    const std::size_t lineEnd = out.rfind('\r') + 1;
    ASSERT_GT(lineEnd, 0u);
    const std::string rest = out.substr(lineEnd);
    ASSERT_FALSE(rest.empty()) << "the page is fed out";
    ASSERT_EQ(rest.size() % 3, 0u);
    for (std::size_t at = 0; at < rest.size(); at += 3) EXPECT_EQ(rest.substr(at, 2), "\x1bJ");
    EXPECT_LT(out.size(), whole.out.size() / 2) << "the job was cut short";
    EXPECT_TRUE(whole.out.starts_with(out.substr(0, lineEnd)));
}

}  // namespace
