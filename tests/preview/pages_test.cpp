// Where pages begin and end: form feeds, continuous forms, the form length and the cut
// length, and dots of a pass that crosses a page's bottom.
#include <gtest/gtest.h>

#include "tests/preview/stream_bytes.hpp"

namespace {

using namespace preview_test;

constexpr int ESC = 0x1B;
constexpr int FF = 0x0C;

// One pin per row at 180 dpi, so a feed of ESC J n, in 1/180 inch, moves exactly n rows.
const auto kGrid = gridOptions(180, 180, 24);

// A 24-dot column with every dot set: a mark 24 rows tall at the head.
Bytes fullColumn() {
    // The column count comes low byte first, 1 and 0 making one column, followed by three bytes of
    // eight dots.
    return bytes({ESC, '*', 39, 1, 0, 0xFF, 0xFF, 0xFF});
}

// With no form length set, a page is as tall as its ink or its feeds reach: 24 rows for a column,
// 60 after ESC J 60. A line is 30 rows, so two line feeds make 60 and ESC C 3 makes 90. Two inches
// are 360 rows, and 0x0168 = 360 units of 1/360 inch are 180. The last case sets a form of 30
// rows, yet its second column ends at 60 + 24 = 84 and the page grows to that.
TEST(Pages, FormFeedsEndPagesAndATrailingOneOpensNone) {
    const struct {
        const char* name;
        Bytes stream;
        std::vector<std::uint32_t> heights;
    } cases[] = {
        {"one page, no form feed", fullColumn() + bytes({ESC, 'J', 60}), {60}},
        {"a trailing form feed", fullColumn() + bytes({FF}), {24}},
        {"reset after the form feed opens nothing",
         fullColumn() + bytes({FF, ESC, '@', 0x0D}),
         {24}},
        {"two pages", fullColumn() + bytes({FF}) + fullColumn() + bytes({FF}), {24, 24}},
        {"a blank page between", fullColumn() + bytes({FF, FF}) + fullColumn(), {24, 1, 24}},
        {"feeds alone make a page", bytes({0x0A, 0x0A}), {60}},
        {"nothing printed, nothing moved", bytes({ESC, '@', 0x0D, ESC, 'r', 1}), {}},
        {"the form length ESC C n lines", bytes({ESC, 'C', 3}) + fullColumn() + bytes({FF}), {90}},
        {"ESC C NUL n inches", bytes({ESC, 'C', 0, 2}) + fullColumn() + bytes({FF}), {360}},
        {"ESC ( C n/360",
         bytes({ESC, '(', 'C', 2, 0, 0x68, 0x01}) + fullColumn() + bytes({FF}),
         {180}},
        {"ESC @ forgets the form length",
         bytes({ESC, 'C', 3, ESC, '@'}) + fullColumn() + bytes({FF}),
         {24}},
        {"printing past the form length stays on the page",
         bytes({ESC, 'C', 1}) + fullColumn() + bytes({ESC, 'J', 60}) + fullColumn() + bytes({FF}),
         {84}},
    };
    for (const auto& c : cases) {
        const auto rendering = render(c.stream, kGrid);
        // Comparing the whole list checks the number of pages along with their heights.
        std::vector<std::uint32_t> heights;
        for (const auto& page : rendering.pages) heights.push_back(page.height());
        EXPECT_EQ(heights, c.heights) << c.name;
    }
}

TEST(Pages, EveryPageHasItsOwnOriginAndNumber) {
    // ESC $ counts in 1/60 inch, so 6 is 18 dots at 180 dpi. The feed of 30 rows belongs to the
    // first page and must not shift the second one's dot down.
    const Bytes stream = bytes({ESC, 'J', 30}) + topDot() + bytes({FF, ESC, '$', 6, 0}) + topDot();
    const auto rendering = render(stream, kGrid);
    ASSERT_EQ(rendering.pages.size(), 2u);
    EXPECT_EQ(describe(dotsOf(rendering.pages[0])), describe({{0, 30}}));
    EXPECT_EQ(describe(dotsOf(rendering.pages[1])), describe({{18, 0}}));
    EXPECT_EQ(rendering.pages[1].number(), 2);
}

TEST(Pages, TheCutLengthSplitsContinuousFormsAndKeepsAPassThatCrossesIt) {
    // 100 rows a page; a column 24 rows tall starting at row 90 crosses into page 2, and a
    // feed past two more bottoms leaves a blank page between.
    auto options = kGrid;
    options.pageLength = 100 * 120;  // 100 rows of 1/180 inch
    // ESC J takes a single byte, at most 255, so the feed of 210 rows is split in two. It leads
    // from row 90 to row 300, the top of the fourth page.
    const Bytes stream =
        bytes({ESC, 'J', 90}) + fullColumn() + bytes({ESC, 'J', 200, ESC, 'J', 10}) + topDot();
    const auto rendering = render(stream, options);
    ASSERT_EQ(rendering.pages.size(), 4u);
    for (const auto& page : rendering.pages) EXPECT_EQ(page.height(), 100u);
    const auto first = dotsOf(rendering.pages[0]);
    const auto second = dotsOf(rendering.pages[1]);
    // Rows 90 to 99 hold 10 of the column's 24 dots. The other 14 go to rows 0 to 13 of the next
    // page.
    ASSERT_EQ(first.size(), 10u);
    EXPECT_EQ(first.front(), (Dot{0, 90}));
    ASSERT_EQ(second.size(), 14u);
    EXPECT_EQ(second.back(), (Dot{0, 13}));
    EXPECT_TRUE(dotsOf(rendering.pages[2]).empty());
    // The dot stands in column 1 because printing the full column moved the head one dot on, and
    // ESC J does not return it.
    EXPECT_EQ(describe(dotsOf(rendering.pages[3])), describe({{1, 0}}));
}

TEST(Pages, AFormFeedWithACutLengthGoesToTheNextPageTop) {
    auto options = kGrid;
    options.pageLength = 100 * 120;
    // The form feed goes from row 30 to row 100, where the second page starts. The last one opens
    // no third page.
    const Bytes stream = bytes({ESC, 'J', 30, FF}) + topDot() + bytes({FF});
    const auto rendering = render(stream, options);
    ASSERT_EQ(rendering.pages.size(), 2u);
    EXPECT_EQ(describe(dotsOf(rendering.pages[1])), describe({{0, 0}}));
}

TEST(Pages, PageLengthsInUnitsOfTheGrid) {
    const preview::Grid grid{180, 180, 24};
    const struct {
        std::int64_t nanometres;
        std::int64_t dotThousandths;
        std::int64_t units;  // 1/21600 inch
    } good[] = {{279'400'000, 0, 11 * 21600},
                {297'000'000, 0, 252567},  // 252566.93
                {150'000, 0, 128},         // 0.15 mm, 127.56: just over a dot
                {0, 1'980'000, 1980 * 120},
                {0, 1'980'500, 1980 * 120 + 60}};
    // Lengths are rounded to the nearest unit, and dots count 21600 / 180 = 120 units each, so
    // 1980.5 dots are 237,660.
    for (const auto& c : good) {
        std::string error;
        EXPECT_EQ(preview::pageLengthUnits(c.nanometres, c.dotThousandths, grid, &error), c.units)
            << c.nanometres << " " << c.dotThousandths << error;
    }
    // Less than a dot; more rows than a picture holds (262,144 at 3600 dpi are 72.8 in); more
    // dots (2^28 in 8 in at 3600 dpi are 2.6 in).
    const preview::Grid tall{60, 3600, 24};
    // Eight inches at 3600 dpi are 28,800 dots a row. 68 mm are about 9,638 rows, or 277 million
    // dots, over 2^28 although the row count alone would pass.
    const preview::Grid fine{3600, 3600, 24};
    const struct {
        std::int64_t nanometres;
        const preview::Grid& grid;
        const char* error;
    } bad[] = {{100'000, grid, "the page length is shorter than a dot"},
               {1'850'000'000, tall, "the page length is longer than a picture may be"},
               {68'000'000, fine, "the page length is longer than a picture may be"}};
    for (const auto& c : bad) {
        std::string error;
        EXPECT_FALSE(preview::pageLengthUnits(c.nanometres, 0, c.grid, &error)) << c.nanometres;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

}  // namespace
