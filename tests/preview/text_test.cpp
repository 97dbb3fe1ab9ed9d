// Printable characters: each advances the head by its pitch or proportional width and is
// drawn in its place, face and character set; style commands change what is drawn.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/preview/stream_bytes.hpp"
#include "tests/support/cli_runner.hpp"

namespace {

using namespace preview_test;

constexpr int ESC = 0x1B;
const auto kGrid = gridOptions(360, 360, 24);

// The leftmost inked column of each run of inked columns: one per character for glyphs
// that are one stroke wide, like 'l' and 'I'.
std::vector<std::uint32_t> strokeStarts(const preview::PagePicture& page) {
    std::vector<bool> inked(page.width(), false);
    for (const Dot& dot : dotsOf(page)) inked[dot.x] = true;
    std::vector<std::uint32_t> starts;
    for (std::uint32_t x = 0; x < page.width(); ++x) {
        if (inked[x] && (x == 0 || !inked[x - 1])) starts.push_back(x);
    }
    return starts;
}

std::vector<std::uint32_t> differences(const std::vector<std::uint32_t>& values) {
    std::vector<std::uint32_t> steps;
    for (std::size_t i = 1; i < values.size(); ++i) steps.push_back(values[i] - values[i - 1]);
    return steps;
}

TEST(Text, CharactersAdvanceByThePitch) {
    const struct {
        const char* name;
        Bytes setup;
        std::uint32_t step;  // columns of the 360-dpi grid
    } cases[] = {
        {"10 cpi", bytes({ESC, 'P'}), 36},
        {"12 cpi", bytes({ESC, 'M'}), 30},
        {"15 cpi", bytes({ESC, 'g'}), 24},
        {"condensed 10 cpi: 17.1", bytes({0x0F}), 21},
        {"condensed 12 cpi: 20", bytes({ESC, 'M', 0x0F}), 18},
        {"double width", bytes({ESC, 'W', 1}), 72},
        {"SO double width", bytes({0x0E}), 72},
        {"ESC SP extra space", bytes({ESC, ' ', 9}), 54},
        {"ESC c pitch 40/360", bytes({ESC, 'c', 40, 0}), 40},
        {"ESC ! 12 cpi", bytes({ESC, '!', 1}), 30},
    };
    for (const auto& c : cases) {
        const auto rendering = render(c.setup + text("llll"), kGrid);
        const auto steps = differences(strokeStarts(rendering.pages.at(0)));
        EXPECT_EQ(steps, std::vector<std::uint32_t>(3, c.step)) << c.name;
    }
}

TEST(Text, ProportionalCharactersAdvanceByTheirWidths) {
    auto options = kGrid;
    options.widthTable.assign(0x16E, 30);
    options.widthTable['l' - 0x20] = 20;
    options.widthTable['I' - 0x20] = 44;
    const auto rendering =
        render(bytes({ESC, 'p', 1}) + text("lIlI") + bytes({ESC, 'p', 0}) + text("l"), options);
    // 1/360 inch a unit on a 360-dpi grid; the glyphs' own bearings differ, so the steps
    // from l to I and I to l add up to the two widths.
    const auto starts = strokeStarts(rendering.pages.at(0));
    ASSERT_EQ(starts.size(), 5u);
    EXPECT_EQ(starts[2] - starts[0], 64u);
    EXPECT_EQ(starts[3] - starts[1], 64u);
    EXPECT_GE(starts[4], starts[0] + 128u) << "fixed pitch again after ESC p 0";

    // Without a table, the widths are Liberation Serif's at 10.5 point, as the bundled table.
    auto untabled = kGrid;
    const auto table =
        testing_support::readFile(std::string(PINPRINT_SOURCE_DIR) + "/profiles/lq-roman.widths");
    auto tabled = kGrid;
    tabled.widthTable.assign(table.begin(), table.end());
    const Bytes line = bytes({ESC, 'p', 1}) + text("Wide and narrow: iiii MMMM") + topDot();
    EXPECT_EQ(dotsOf(render(line, untabled).pages.at(0)), dotsOf(render(line, tabled).pages.at(0)));
}

TEST(Text, CharactersStandInThePassAndMoveWithThePaper) {
    const auto first = render(text("H"), kGrid);
    const auto fed = render(bytes({ESC, 'J', 30}) + text("H"), kGrid);
    const auto dots = dotsOf(first.pages.at(0));
    ASSERT_FALSE(dots.empty());
    // The head's 24 pins span 48 rows of 1/360 inch; the letter stands inside them.
    EXPECT_GE(dots.front().y, 1u);
    EXPECT_LT(dots.back().y, 48u);
    std::vector<Dot> moved;
    for (const Dot& dot : dots) moved.push_back({dot.x, dot.y + 60});
    EXPECT_EQ(dotsOf(fed.pages.at(0)), moved);
}

TEST(Text, SetsAndTablesChooseTheCharacter) {
    const struct {
        const char* name;
        Bytes stream;
        Bytes same;
    } cases[] = {
        {"ESC R 2 [ is the German A umlaut", bytes({ESC, 'R', 2, '['}), bytes({ESC, 't', 1, 0x8E})},
        {"ESC R 3 # is the pound", bytes({ESC, 'R', 3, '#'}), bytes({ESC, 't', 1, 0x9C})},
        {"ESC R 8 \\ is the yen", bytes({ESC, 'R', 8, '\\'}), bytes({ESC, 't', 1, 0x9D})},
        {"the italic table's upper half is italic", bytes({ESC, 't', 0, 0xC1}),
         bytes({ESC, '4', 'A'})},
        {"ESC G prints as bold as ESC E", bytes({ESC, 'G', 'A'}), bytes({ESC, 'E', 'A'})},
        {"an upper control code in the italic table", bytes({ESC, 't', 0, 0x8A}) + text("A"),
         bytes({0x0A}) + text("A")},
        {"ESC ( ^ prints its data as characters", bytes({ESC, '(', '^', 2, 0, 'A', 'B'}),
         text("AB")},
    };
    for (const auto& c : cases) {
        const auto got = dotsOf(render(c.stream, kGrid).pages.at(0));
        ASSERT_FALSE(got.empty()) << c.name;
        EXPECT_EQ(got, dotsOf(render(c.same, kGrid).pages.at(0))) << c.name;
    }
}

TEST(Text, EmphasisChangesWhatIsDrawn) {
    const auto plain = dotsOf(render(text("A"), kGrid).pages.at(0));
    const auto bold = dotsOf(render(bytes({ESC, 'E'}) + text("A"), kGrid).pages.at(0));
    const auto italic = dotsOf(render(bytes({ESC, '4'}) + text("A"), kGrid).pages.at(0));
    EXPECT_GT(bold.size(), plain.size() * 5 / 4);
    EXPECT_NE(italic, plain);
    EXPECT_EQ(dotsOf(render(bytes({ESC, 'E', ESC, 'F'}) + text("A"), kGrid).pages.at(0)), plain);

    // ESC - 1 underlines every character's width, spaces included: one line of 1/90 inch.
    const auto underlined =
        render(bytes({ESC, '-', 1}) + text(" . ") + bytes({ESC, '-', 0}) + text(" "), kGrid);
    const auto dots = dotsOf(underlined.pages.at(0));
    std::vector<std::uint32_t> rowLengths(underlined.pages.at(0).height(), 0);
    for (const Dot& dot : dots) ++rowLengths[dot.y];
    EXPECT_EQ(std::count(rowLengths.begin(), rowLengths.end(), 108u), 4) << "3 characters, 4 rows";
}

// ESC w 1 doubles the characters' height up from the baseline, not their width; ESC w 0
// (or the digit '0') ends it.
TEST(Text, DoubleHeightStandsOnTheBaseline) {
    struct Bounds {
        std::uint32_t left = ~0u, right = 0, top = ~0u, bottom = 0;
    };
    auto boundsOf = [](const std::vector<Dot>& dots, std::uint32_t fromX, std::uint32_t toX) {
        Bounds b;
        for (const Dot& dot : dots) {
            if (dot.x < fromX || dot.x >= toX) continue;
            b.left = std::min(b.left, dot.x), b.right = std::max(b.right, dot.x);
            b.top = std::min(b.top, dot.y), b.bottom = std::max(b.bottom, dot.y);
        }
        return b;
    };
    const Bytes down = bytes({ESC, 'J', 60});  // room above the line for the tall letter
    for (const Bytes& on : {bytes({ESC, 'w', 1}), bytes({ESC, 'w', '1'})}) {
        for (const Bytes& off : {bytes({ESC, 'w', 0}), bytes({ESC, 'w', '0'})}) {
            // One H tall, one H as it was: 10 an inch is 36 columns of the 360-dpi grid.
            const auto dots =
                dotsOf(render(down + on + text("H") + off + text("H"), kGrid).pages.at(0));
            const Bounds tall = boundsOf(dots, 0, 36), normal = boundsOf(dots, 36, 72);
            ASSERT_LT(normal.top, normal.bottom);
            EXPECT_EQ(tall.bottom, normal.bottom) << "on the same baseline";
            EXPECT_EQ(tall.left + 36, normal.left);
            EXPECT_EQ(tall.right + 36, normal.right) << "as wide";
            const std::uint32_t height = normal.bottom - normal.top + 1;
            EXPECT_NEAR(double(tall.bottom - tall.top + 1), 2.0 * height, 1.0);
        }
    }
}

TEST(Text, OurTextJobsPreviewWithoutAWord) {
    const std::string dir = testing_support::scratchDirectory("preview-text-job");
    for (const char* options : {"", "--fixed-pitch", "--justify"}) {
        const auto run = testing_support::runPinprint(std::string("text examples/letter.txt ") +
                                                      options + " -o " + dir + "/letter.prn");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string stream = testing_support::readFile(dir + "/letter.prn");
        const auto rendering =
            render(Bytes(stream.begin(), stream.end()), gridOptions(180, 180, 24));
        EXPECT_EQ(rendering.warnings, std::vector<std::string>{}) << options;
        ASSERT_FALSE(rendering.pages.empty());
        EXPECT_GT(rendering.pages[0].countDots(preview::Plane::Black), 10000u) << options;
        // Every page is the form length the job set: 11 inches.
        for (const auto& page : rendering.pages) EXPECT_EQ(page.height(), 1980u) << options;
    }
}

}  // namespace
