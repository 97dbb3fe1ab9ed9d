// What a stream costs on paper: bytes, head passes, head travel and paper feed a page, the
// time estimate from the printer's speeds, the [speed] table of a profile, and the figures
// of preview --stats and print --stats as users run them.
#include <gtest/gtest.h>

#include "tests/preview/stream_bytes.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/text_pdf.hpp"

namespace {

using namespace preview_test;
using testing_support::runPinprint;
using testing_support::scratchDirectory;
using testing_support::writeFile;

constexpr int ESC = 0x1B;
constexpr int CR = 0x0D;
constexpr int FF = 0x0C;

// Round figures: 10 characters a second at 10 an inch, 180 columns a second at 180 an inch,
// a 1/6 in line feed in 0.1 s, and a link of 1,000 bytes a second.
preview::PrinterSpeeds roundSpeeds() {
    preview::PrinterSpeeds speeds;
    speeds.draftCps = {10, 12, 15, 17, 20};
    speeds.letterQualityCps = {5, 6, 7.5, 8.5, 10};
    speeds.columnsPerSecond = {{60, 60}, {180, 180}};
    speeds.lineFeedSeconds = 0.1;
    speeds.linkBytesPerSecond = 1000;
    return speeds;
}

preview::StreamStats statsOf(const Bytes& stream) {
    auto options = gridOptions(180, 180, 24);
    preview::StreamStats stats;
    options.stats = &stats;
    options.speeds = roundSpeeds();
    render(stream, options);
    return stats;
}

// 180 blank columns of ESC * 39: one inch of bit image.
Bytes inchOfColumns() {
    Bytes band = bytes({ESC, '*', 39, 180, 0});
    band.resize(band.size() + 180 * 3, 0);
    band[5] = 0x80;  // a dot, so that the band prints
    return band;
}

TEST(StreamStats, CountsPassesTravelFeedAndTimeOfEachPage) {
    // Page 1: ten draft characters (1 in, 1 s), a one-inch feed (0.6 s), a band of an inch
    // of 180-dpi columns (1 s), then a form feed to the end of the 11 in form (10 in, 6 s).
    // Page 2: a line struck twice over (two passes), ejected with a form length of 2 in.
    const Bytes first = bytes({ESC, 'x', 0}) + text("ABCDEFGHIJ") + bytes({CR, ESC, 'J', 180}) +
                        inchOfColumns() + bytes({CR, FF});
    const Bytes second =
        bytes({ESC, 'C', 0, 2}) + text("ABCDE") + bytes({CR}) + text("ABCDE") + bytes({CR, FF});
    const preview::StreamStats stats = statsOf(first + second);
    ASSERT_EQ(stats.pages.size(), 2u);
    const preview::PageStats& one = stats.pages[0];
    EXPECT_EQ(one.bytes, first.size());
    EXPECT_EQ(one.passes, 2u);
    EXPECT_DOUBLE_EQ(one.headTravel, 2.0);
    EXPECT_DOUBLE_EQ(one.paperFeed, 11.0);
    EXPECT_NEAR(one.printSeconds, 1 + 0.6 + 1 + 6, 1e-9);
    EXPECT_NEAR(one.linkSeconds, first.size() / 1000.0, 1e-9);
    EXPECT_NEAR(one.seconds(), one.printSeconds, 1e-9);  // the mechanism is the slower

    const preview::PageStats& two = stats.pages[1];
    EXPECT_EQ(two.bytes, second.size());
    EXPECT_EQ(two.passes, 2u);
    EXPECT_DOUBLE_EQ(two.paperFeed, 2.0);
    // Ten draft characters (ESC x 0 holds), and the feed of the form's 2 in.
    EXPECT_NEAR(two.printSeconds, 1 + 1.2, 1e-9);

    const preview::PageStats all = stats.total();
    EXPECT_EQ(all.bytes, first.size() + second.size());
    EXPECT_EQ(all.passes, 4u);
    EXPECT_NEAR(all.seconds(), one.seconds() + two.seconds(), 1e-9);
}

TEST(StreamStats, PitchQualityAndTheLinkSetTheTime) {
    struct Case {
        const char* name;
        Bytes stream;
        double seconds;
    };
    const Case cases[] = {
        {"letter quality at 10 an inch", text("ABCDE"), 1.0},  // 24-pin printers start in LQ
        {"draft at 12 an inch", bytes({ESC, 'x', 0, ESC, 'M'}) + text("ABCDEF"), 0.5},
        {"condensed 12: 20 an inch", bytes({ESC, 'x', 0, ESC, 'M', 0x0F}) + text("ABCDE"), 0.25},
        {"double width counts twice", bytes({ESC, 'x', 0, ESC, 'W', 1}) + text("ABCDE"), 1.0},
        {"double height: two passes of the head", bytes({ESC, 'x', 0, ESC, 'w', 1}) + text("ABCDE"),
         1.0},
        {"60 dpi columns", bytes({ESC, 'K', 60, 0}) + Bytes(60, 0xFF), 1.0},
    };
    for (const Case& c : cases) {
        const preview::StreamStats stats = statsOf(c.stream);
        ASSERT_EQ(stats.pages.size(), 1u) << c.name;
        EXPECT_NEAR(stats.pages[0].printSeconds, c.seconds, 1e-9) << c.name;
        EXPECT_EQ(stats.pages[0].passes, 1u) << c.name;
    }
    // 3,000 bytes that print almost nothing take the link's 3 s.
    const preview::StreamStats slowLink = statsOf(bytes({ESC, 'x', 0}) + Bytes(2997, 0x00));
    ASSERT_EQ(slowLink.pages.size(), 0u);  // a stream of NULs prints no page
    const preview::StreamStats blank = statsOf(text("A") + Bytes(2999, 0x00));
    ASSERT_EQ(blank.pages.size(), 1u);
    EXPECT_NEAR(blank.pages[0].seconds(), 3.0, 1e-9);
}

// Where it prints nothing the head moves at its draft speed at 10 an inch (1 in a second
// here): over a line's gaps, and to where a pass begins, which after a pass left to right
// (ESC U 1) is back at the left; in both directions a pass begins at the nearer end.
TEST(StreamStats, TheHeadsMovesWithoutPrintingTakeTime) {
    const Bytes draft = bytes({ESC, 'x', 0});
    const Bytes toInch = bytes({ESC, '$', 60, 0});  // ESC $ counts 1/60 in
    struct Case {
        const char* name;
        Bytes stream;
        double seconds;  // 10 characters a second, 180 columns
    };
    const Case cases[] = {
        {"a gap inside a line", draft + text("A") + toInch + text("B"), 0.2 + 0.9},
        {"to the first character", draft + toInch + text("A"), 0.1 + 1},
        {"two bands in both directions: none", inchOfColumns() + bytes({CR}) + inchOfColumns(),
         2.0},
        {"two bands left to right: the way back",
         bytes({ESC, 'U', 1}) + inchOfColumns() + bytes({CR}) + inchOfColumns(), 2.0 + 1},
        {"ESC U '0' is both directions again",
         bytes({ESC, 'U', 1, ESC, 'U', '0'}) + inchOfColumns() + bytes({CR}) + inchOfColumns(),
         2.0},
        {"ESC @ too",
         bytes({ESC, 'U', 1, ESC, '@'}) + inchOfColumns() + bytes({CR}) + inchOfColumns(), 2.0},
    };
    for (const Case& c : cases) {
        const preview::StreamStats stats = statsOf(c.stream);
        ASSERT_EQ(stats.pages.size(), 1u) << c.name;
        EXPECT_NEAR(stats.pages[0].printSeconds, c.seconds, 1e-9) << c.name;
    }
}

TEST(StreamStats, ReadsAProfilesSpeedTableOverItsFamilysFigures) {
    const std::string dir = scratchDirectory("speeds");
    auto profile = [&](const std::string& name, const std::string& speed, int pins = 24) {
        const std::string path = dir + "/" + name + ".toml";
        writeFile(path, "pins = " + std::to_string(pins) + "\n" + speed);
        return path;
    };
    std::string error;
    const auto nine = preview::readProfileSpeeds(profile("nine", "", 8), &error);
    ASSERT_TRUE(nine) << error;
    EXPECT_EQ(nine->draftCps, preview::typicalSpeeds(8).draftCps);
    EXPECT_NE(nine->draftCps, preview::typicalSpeeds(24).draftCps);
    const auto own = preview::readProfileSpeeds(
        profile("own",
                "[speed]\ndraft_cps = [1, 2, 3, 4, 5]\ncolumns_per_second = { 90 = 900 }\n"
                "line_feed_ms = 20\nlink_bytes_per_second = 960\n"),
        &error);
    ASSERT_TRUE(own) << error;
    EXPECT_EQ(own->draftCps, (std::array<double, 5>{1, 2, 3, 4, 5}));
    EXPECT_EQ(own->letterQualityCps, preview::typicalSpeeds(24).letterQualityCps);
    EXPECT_EQ(own->columnsPerSecond, (std::map<std::uint32_t, double>{{90, 900}}));
    EXPECT_DOUBLE_EQ(own->lineFeedSeconds, 0.02);
    EXPECT_DOUBLE_EQ(own->linkBytesPerSecond, 960);

    const struct {
        const char* speed;
        const char* message;
    } bad[] = {
        {"[speed]\ndraft_cps = [1, 2, 3, 4]\n", "speed.draft_cps must list characters a second"},
        {"[speed]\nline_feed_ms = 0\n", "speed.line_feed_ms must be a number above 0"},
        {"[speed]\nlink_bytes_per_second = \"fast\"\n", "speed.link_bytes_per_second must be"},
        {"[speed]\ncolumns_per_second = { fast = 10 }\n",
         "speed.columns_per_second.fast must be named by a density from 1 to 3600"},
        {"[speed]\ncolumns_per_second = { 0 = 10 }\n",
         "speed.columns_per_second.0 must be named by a density from 1 to 3600"},
        {"[speed]\ncolumns_per_second = { 3601 = 10 }\n",
         "speed.columns_per_second.3601 must be named by a density from 1 to 3600"},
        {"[speed]\ncps = 3\n", "speed.cps: unknown field"},
        {"speed = 3\n", "speed must be a table"},
    };
    for (const auto& c : bad) {
        error.clear();
        EXPECT_FALSE(preview::readProfileSpeeds(profile("bad", c.speed), &error)) << c.speed;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(StreamStats, PreviewAndPrintReportTheFigures) {
    const std::string dir = scratchDirectory("stats-cli");
    testing_support::PdfTextPage page;
    page.drawing = "0 g 72 600 300 1 re f";
    page.lines = {{"F1", 11, 72, 72, "An invoice line"}, {"F2", 11, 72, 90, "Total 12.50"}};
    writeFile(dir + "/invoice.pdf", testing_support::textPdf(576, 720, {page}));
    for (const char* render : {"graphics", "mixed"}) {
        SCOPED_TRACE(render);
        const std::string out = dir + "/" + render + ".prn";
        const auto printed =
            runPinprint("print " + dir + "/invoice.pdf --stats --render " + render + " -o " + out);
        ASSERT_EQ(printed.exitCode, 0) << printed.err;
        EXPECT_NE(printed.err.find("page      bytes  passes"), std::string::npos) << printed.err;
        // The figures of print --stats are those of preview --stats on the same stream.
        const auto previewed = runPinprint("preview " + out + " --stats");
        ASSERT_EQ(previewed.exitCode, 0) << previewed.err;
        EXPECT_NE(printed.err.find(previewed.out), std::string::npos) << printed.err << "\n"
                                                                      << previewed.out;
        EXPECT_NE(previewed.out.find("\nall "), std::string::npos);
    }
    // A printer that refuses sends now and then: the figures count what it took, once.
    const auto refused = runPinprint("print " + dir + "/invoice.pdf --stats " +
                                     "--simulate-send-failures 0.3 -o " + dir + "/busy.prn");
    ASSERT_EQ(refused.exitCode, 0) << refused.err;
    const auto previewed = runPinprint("preview " + dir + "/graphics.prn --stats");
    ASSERT_NE(previewed.out.find("\nall "), std::string::npos);
    EXPECT_NE(refused.err.find(previewed.out), std::string::npos) << refused.err;
    // Without --stats there is still no preview without a picture.
    EXPECT_NE(runPinprint("preview " + dir + "/mixed.prn").err.find("--output is required"),
              std::string::npos);
}

}  // namespace
