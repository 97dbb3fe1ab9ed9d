// Streams that are cut short, unknown or plain garbage: the previewer renders what it can,
// says where it stopped, never reads past its input and keeps its pictures within limits.
#include <gtest/gtest.h>

#include <random>

#include "tests/preview/stream_bytes.hpp"

namespace {

using namespace preview_test;

constexpr int ESC = 0x1B;

// One of nearly every kind of command, parameters and data included.
Bytes everyKind() {
    return bytes({ESC, '@', ESC, 'r', 1, ESC, '*', 39, 2, 0, 0xFF, 0, 0, 0x80, 0, 1}) +
           bytes({ESC, 'K', 1, 0, 0xAA, ESC, '^', 1, 1, 0, 0xFF, 0x80}) +
           bytes({ESC, '.', 1, 10, 10, 2, 16, 0, 0xFF, 0x0F, 1, 0x81, 0x42}) +
           bytes({ESC, '(', 'v', 2, 0, 5, 0, ESC, '(', 'G', 1, 0, 1, ESC, 'D', 3, 9, 0, 0x09}) +
           bytes({ESC, 'B', 2, 4, 0, ESC, '$', 10, 0, ESC, '\\', 5, 0, ESC, 'C', 0, 11}) +
           bytes({ESC, 'b', 1, 3, 0, ESC, '&', 0, 65, 65, 0, 2, 0, 1, 2, 3, 4, 5, 6}) + text("Ab") +
           bytes({0x0D, 0x0A, ESC, 'J', 24, 0x0C}) + topDot();
}

TEST(Robustness, AStreamCutAnywhereShowsWhatItHoldsAndSaysWhereItEnded) {
    const Bytes whole = everyKind();
    const auto full = render(whole, gridOptions(360, 360, 24));
    ASSERT_EQ(full.warnings, std::vector<std::string>{});
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const auto rendering = preview::renderAll(cut, gridOptions(360, 360, 24));
        ASSERT_EQ(rendering.error, "") << length;
        for (const std::string& warning : rendering.warnings) {
            EXPECT_EQ(warning.rfind("byte ", 0), 0u) << warning;
            EXPECT_NE(warning.find("the stream ends inside ESC"), std::string::npos) << warning;
        }
    }
}

TEST(Robustness, TheWarningNamesTheCommandAndItsByte) {
    // A bit image of three columns that holds two, after a space: those two are drawn.
    const Bytes stream = text(" ") + bytes({ESC, '*', 0, 3, 0, 0x80, 0x80});
    const auto rendering = preview::renderAll(stream, gridOptions(60, 60, 24));
    EXPECT_EQ(rendering.warnings,
              std::vector<std::string>{
                  "byte 1: the stream ends inside ESC *; the picture shows what came before it"});
    ASSERT_EQ(rendering.pages.size(), 1u);
    EXPECT_EQ(describe(dotsOf(rendering.pages[0])), describe({{6, 0}, {7, 0}}));
}

TEST(Robustness, UnknownCommandsAreSkippedWithOneWarningAKind) {
    const Bytes stream =
        bytes({ESC, 0x8F, ESC, 0x8F, ESC, '(', 'Q', 2, 0, 7, 7, ESC, '(', 'Q', 0, 0, ESC, 'r', 9}) +
        topDot();
    const auto rendering = render(stream, gridOptions(180, 180, 24));
    EXPECT_EQ(rendering.warnings,
              (std::vector<std::string>{
                  "byte 0: unknown command ESC 0x8F skipped (and any later one)",
                  "byte 4: unknown command ESC ( Q skipped by its length (and any later one)",
                  "byte 16: ESC r 9 is no ribbon colour; the colour stays"}));
    EXPECT_EQ(describe(dotsOf(rendering.pages.at(0))), describe({{0, 0}}));
}

TEST(Robustness, RandomBytesNeverCrashAndStayWithinTheLimits) {
    std::mt19937 random(7);
    for (int run = 0; run < 200; ++run) {
        Bytes stream(1 + random() % 3000);
        for (auto& byte : stream) {
            // Plenty of ESC so that commands, not characters, are what gets tried.
            byte = random() % 4 == 0 ? ESC : static_cast<std::uint8_t>(random());
        }
        std::uint64_t pages = 0;
        const auto result = preview::renderStream(
            stream, gridOptions(360, 180, 24), [&](const preview::PagePicture& page, std::string*) {
                EXPECT_LE(page.width(), preview::kMaxPictureWidth);
                EXPECT_LE(page.height(), preview::kMaxPictureHeight);
                EXPECT_LE(std::uint64_t{page.width()} * page.height(), preview::kMaxPictureDots);
                ++pages;
                return true;
            });
        EXPECT_EQ(static_cast<std::uint64_t>(result.pages), pages);
    }
}

TEST(Robustness, AStreamThatMovesTheHeadAMileDownIsRefused) {
    // 5280 feet are 63,360 inches: ESC ( V's largest move is 182 inches, so move many times.
    Bytes stream;
    for (int i = 0; i < 400; ++i) stream = stream + bytes({ESC, '(', 'v', 2, 0, 0xFF, 0x7F});
    const auto rendering = preview::renderAll(stream + topDot(), gridOptions(180, 180, 24));
    EXPECT_TRUE(rendering.pages.empty());
    EXPECT_EQ(rendering.error.rfind("byte ", 0), 0u) << rendering.error;
    EXPECT_NE(rendering.error.find("more than a picture holds"), std::string::npos)
        << rendering.error;

    // Cut into pages, the same stream is a thousand pages: more than a preview takes.
    auto cut = gridOptions(180, 180, 24);
    cut.pageLength = 11 * 21600;
    const auto pages = preview::renderAll(stream, cut);
    EXPECT_NE(pages.error.find("more than 1000 pages"), std::string::npos) << pages.error;
}

TEST(Robustness, DotsPastTheWidestPictureAreLeftOutWithAWarning) {
    const Bytes stream = bytes({ESC, '$', 0xFF, 0xFF}) + topDot() + bytes({0x0D}) + topDot();
    const auto rendering = render(stream, gridOptions(3600, 180, 24));
    EXPECT_EQ(rendering.warnings.size(), 1u);
    EXPECT_EQ(describe(dotsOf(rendering.pages.at(0))), describe({{0, 0}}));
}

// Pages rendered and let go, counted with their heights.
struct Counted {
    std::string error;
    int pages = 0;
    std::uint32_t tallest = 0;
};
Counted renderCounting(const Bytes& stream, const preview::RenderOptions& options) {
    Counted counted;
    const auto result =
        preview::renderStream(stream, options, [&](const preview::PagePicture& page, std::string*) {
            ++counted.pages;
            counted.tallest = std::max(counted.tallest, page.height());
            return true;
        });
    counted.error = result.error;
    return counted;
}

TEST(Robustness, AStreamMayHold1000PagesAndNoMore) {
    // A small grid keeps a thousand pages cheap: 8 x 11 dots each.
    Bytes thousand;
    for (int page = 0; page < 1000; ++page) thousand = thousand + bytes({0x0C});
    const Counted within = renderCounting(thousand, gridOptions(1, 1, 24));
    EXPECT_EQ(within.error, "");
    EXPECT_EQ(within.pages, 1000);
    const Counted over = renderCounting(thousand + bytes({'x'}), gridOptions(1, 1, 24));
    EXPECT_NE(over.error.find("more than 1000 pages"), std::string::npos) << over.error;
}

TEST(Robustness, APageMayBe262144RowsLongAndNoLonger) {
    // At 3600 rows an inch and 1 dot an inch across, a row is 6 of the 21600 units an inch.
    auto options = gridOptions(1, 3600, 24);
    options.pageLength = 262144 * 6;
    const Counted within = renderCounting(topDot(), options);
    EXPECT_EQ(within.error, "");
    EXPECT_EQ(within.tallest, 262144u);
    options.pageLength = 262145 * 6;
    const Counted over = renderCounting(topDot(), options);
    EXPECT_NE(over.error.find("page 1 would be 262145 rows long"), std::string::npos) << over.error;
}

}  // namespace
