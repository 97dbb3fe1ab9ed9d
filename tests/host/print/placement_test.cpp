// Placement and paper length, as pure arithmetic: fit to width on non-square dots, own size
// from the file's density or --dpi, --scale, shrunk PDF pages; page lengths and the feed
// that ends each page of a continuous form without drift.
#include <gtest/gtest.h>

#include <cmath>

#include "host/job/page_length.hpp"
#include "host/job/paper_feed.hpp"
#include "host/print/placement.hpp"

namespace {

using host::PlacementOptions;
using Sizing = host::PlacementOptions::Sizing;

image::ImageHeader picture(std::uint32_t width, std::uint32_t height, double dpiX = 0,
                           double dpiY = 0) {
    image::ImageHeader header;
    header.width = width;
    header.height = height;
    header.dpiX = dpiX;
    header.dpiY = dpiY;
    return header;
}

TEST(Placement, ImagesOnSquareAndNonSquareDots) {
    const host::PrinterGeometry fx120{960, 120, 72}, lq360{2880, 360, 180}, lq180{1440, 180, 180};
    const struct {
        const char* what;
        image::ImageHeader image;
        PlacementOptions options;
        host::PrinterGeometry printer;
        std::uint32_t width, height;
    } cases[] = {
        // 8 in wide: a square picture is 8 in tall, 576 rows at 72 dpi.
        {"fit, 120 x 72", picture(100, 100), {}, fx120, 960, 576},
        {"fit, 360 x 180", picture(400, 300), {}, lq360, 2880, 1080},
        {"fit, pixels twice as tall", picture(100, 100, 200, 100), {}, lq180, 1440, 2880},
        {"own size at --dpi 100", picture(100, 50), {Sizing::ownSize, 100, 1}, fx120, 120, 36},
        {"own size from the file",
         picture(300, 300, 150, 150),
         {Sizing::ownSize, 0, 1},
         lq180,
         360,
         360},
        {"--dpi overrides the file",
         picture(300, 300, 150, 150),
         {Sizing::ownSize, 300, 1},
         lq180,
         180,
         180},
        {"own size wider than the paper",
         picture(3000, 1500),
         {Sizing::ownSize, 100, 1},
         lq180,
         1440,
         720},
        {"--scale 1", picture(157, 61), {Sizing::scaled, 0, 1}, fx120, 157, 61},
        {"--scale 2", picture(10, 7), {Sizing::scaled, 0, 2}, fx120, 20, 14},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto placed = host::placeImage(c.image, c.options, c.printer, &error);
        ASSERT_TRUE(placed) << c.what << ": " << error;
        EXPECT_EQ(placed->width, c.width) << c.what;
        EXPECT_EQ(placed->height, c.height) << c.what;
    }
}

TEST(Placement, PicturesThatCannotBePlaced) {
    const host::PrinterGeometry lq180{1440, 180, 180};
    std::string error;
    EXPECT_FALSE(host::placeImage(picture(10, 10), {Sizing::ownSize, 0, 1}, lq180, &error));
    EXPECT_EQ(error, "the file states no resolution for --dpi file; give --dpi N");
    EXPECT_FALSE(host::placeImage(picture(1441, 1), {Sizing::scaled, 0, 1}, lq180, &error));
    EXPECT_EQ(error, "at --scale 1 the image is 1441 dots wide, more than the printable 1440");
    EXPECT_FALSE(host::placeImage(picture(1, 65535), {}, lq180, &error));
    EXPECT_EQ(error.rfind("placed 1440 dots wide it would be 94370400 rows long", 0), 0u) << error;
}

TEST(Placement, PdfPagesAtOwnSizeOrShrunk) {
    std::string error;
    // Letter, 8.5 x 11 in, on 8 in of paper at 360 x 180 dpi: shrunk to 8/8.5.
    const auto letter = host::placePdfPage({612, 792}, {}, {2880, 360, 180}, &error);
    ASSERT_TRUE(letter) << error;
    EXPECT_EQ(letter->width, 2880u);
    EXPECT_EQ(letter->height, 1864u);  // 11 in x 180 x 8/8.5
    EXPECT_NEAR(letter->shrunk, 8 / 8.5, 1e-9);
    EXPECT_NEAR(letter->renderDpiX, 360 * 8 / 8.5, 1e-9);
    const auto label = host::placePdfPage({288, 144}, {}, {960, 120, 72}, &error);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->width, 480u);
    EXPECT_EQ(label->height, 144u);
    EXPECT_EQ(label->shrunk, 1);
    EXPECT_EQ(label->renderDpiY, 72);
}

TEST(Placement, ScaledToThePaperAsTheScalingSays) {
    // 8 in of 180 dpi paper holding 82 passes of 24 rows: 1440 x 1968 dots.
    const host::PrinterGeometry paper{1440, 180, 180, 1968};
    const image::PdfPageSize a4{595.28, 841.89}, label{288, 144};
    const double a4Width = 595.28 / 72 * 180, a4Height = 841.89 / 72 * 180;
    const auto a4Length = static_cast<std::uint32_t>(std::lround(a4Width * 1968 / a4Height));
    const auto a4Filled = static_cast<std::uint32_t>(std::lround(a4Height * 1440 / a4Width));
    const struct {
        const char* what;
        image::PdfPageSize page;
        host::Scaling scaling;
        std::uint32_t width, height, fullWidth, fullHeight, cropLeft, cropTop;
    } cases[] = {
        // A4 is too long for 11 in once shrunk to the width: auto and fit shrink it further.
        {"A4, auto", a4, host::Scaling::automatic, a4Length, 1968, a4Length, 1968, 0, 0},
        {"A4, fit", a4, host::Scaling::fit, a4Length, 1968, a4Length, 1968, 0, 0},
        {"A4, none", a4, host::Scaling::none, 1440, a4Filled, 1440, a4Filled, 0, 0},
        {"A4, fill", a4, host::Scaling::fill, 1440, 1968, 1440, a4Filled, 0, (a4Filled - 1968) / 2},
        // A 4 x 2 in label fits: auto keeps it, fit doubles it to the width, fill covers the
        // page's length and is cut evenly at both sides.
        {"label, auto", label, host::Scaling::automatic, 720, 360, 720, 360, 0, 0},
        {"label, fit", label, host::Scaling::fit, 1440, 720, 1440, 720, 0, 0},
        {"label, fill", label, host::Scaling::fill, 1440, 1968, 3936, 1968, 1248, 0},
    };
    for (const auto& c : cases) {
        std::string error;
        PlacementOptions options;
        options.scaling = c.scaling;
        const auto placed = host::placePdfPage(c.page, options, paper, &error);
        ASSERT_TRUE(placed) << c.what << ": " << error;
        EXPECT_EQ(placed->width, c.width) << c.what;
        EXPECT_EQ(placed->height, c.height) << c.what;
        EXPECT_EQ(placed->fullWidth, c.fullWidth) << c.what;
        EXPECT_EQ(placed->fullHeight, c.fullHeight) << c.what;
        EXPECT_EQ(placed->cropLeft, c.cropLeft) << c.what;
        EXPECT_EQ(placed->cropTop, c.cropTop) << c.what;
        if (c.scaling != host::Scaling::none) {
            EXPECT_LE(placed->height, paper.length) << c.what;
        }
    }

    // Images: one twice as tall as wide shrinks to the length under auto; one at its own
    // size (--dpi) keeps it when it fits; --scale is exact whatever the scaling.
    std::string error;
    PlacementOptions automatic;
    auto tall = host::placeImage(picture(100, 200), automatic, paper, &error);
    ASSERT_TRUE(tall) << error;
    EXPECT_EQ(std::pair(tall->width, tall->height), std::pair(984u, 1968u));
    EXPECT_TRUE(tall->shrunkForLength);
    const PlacementOptions ownSize{Sizing::ownSize, 100, 1, host::Scaling::automatic};
    auto small = host::placeImage(picture(300, 200), ownSize, paper, &error);
    ASSERT_TRUE(small) << error;
    EXPECT_EQ(std::pair(small->width, small->height), std::pair(540u, 360u));
    const PlacementOptions scaled{Sizing::scaled, 0, 1, host::Scaling::fit};
    auto exact = host::placeImage(picture(16, 2500), scaled, paper, &error);
    ASSERT_TRUE(exact) << error;
    EXPECT_EQ(std::pair(exact->width, exact->height), std::pair(16u, 2500u));
    // Filling with a sliver of a page would take a picture longer or wider than any may be.
    PlacementOptions fill;
    fill.scaling = host::Scaling::fill;
    EXPECT_FALSE(host::placePdfPage({1, 72000}, fill, paper, &error));
    EXPECT_EQ(error.rfind("placed 1440 dots wide it would be", 0), 0u) << error;
    // 1968 pt tall fills the length at 0.4, so a page W pt wide is W dots: 65535 at most.
    EXPECT_TRUE(host::placePdfPage({65535, 1968}, fill, paper, &error)) << error;
    EXPECT_FALSE(host::placePdfPage({65536, 1968}, fill, paper, &error));
    EXPECT_EQ(error,
              "filled to the page it would be 65536 dots wide, more than the 65535 a picture may "
              "take");
}

TEST(Placement, ScalingKeywords) {
    EXPECT_EQ(host::scalingNamed("auto"), host::Scaling::automatic);
    EXPECT_EQ(host::scalingNamed("fit"), host::Scaling::fit);
    EXPECT_EQ(host::scalingNamed("fill"), host::Scaling::fill);
    EXPECT_EQ(host::scalingNamed("none"), host::Scaling::none);
    for (const char* bad : {"", "Auto", "fit ", "auto-fit", "fill-width"}) {
        EXPECT_FALSE(host::scalingNamed(bad)) << bad;
    }
}

TEST(PageLength, ParsedWithUnitsOrInDots) {
    constexpr std::uint64_t kRefused = ~std::uint64_t{0};
    const struct {
        std::string text;
        std::uint64_t nanometres;  // kRefused: refused
        std::uint64_t dotThousandths = 0;
    } cases[] = {
        {"11in", 11 * host::kNanometresPerInch},
        {"8.5in", 85 * host::kNanometresPerInch / 10},
        {"297mm", 297 * host::kNanometresPerMillimetre},
        {"70.125mm", 70'125'000},
        {"21cm", 210 * host::kNanometresPerMillimetre},
        {"792pt", 11 * host::kNanometresPerInch},
        {"1pt", 352'778},  // 352,777.7 nm to the nearest
        {"100in", 100 * host::kNanometresPerInch},
        {"1980", 0, 1'980'000},
        {"1980.5", 0, 1'980'500},
        {"101in", kRefused},
        {"7200.001pt", kRefused},
        // Once thousandths times nanometres an inch wrapped around 64 bits: 13 um.
        {"726249766.682in", kRefused},
        {"1000000.001", kRefused},
        {"99999999999999999999999in", kRefused},
        {".", kRefused},
        {".5in", 12'700'000},
        {"0mm", kRefused},
        {"0", kRefused},
        {"in", kRefused},
        {"11ft", kRefused},
        {"-3in", kRefused},
        {"1.2345in", kRefused},
        {"11 in", kRefused},
        {"1.2.3mm", kRefused},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto length = host::parsePageLength(c.text, &error);
        if (c.nanometres == kRefused) {
            EXPECT_FALSE(length) << c.text;
            EXPECT_EQ(error.rfind("--page-length " + c.text + ": ", 0), 0u) << error;
        } else {
            ASSERT_TRUE(length) << c.text << ": " << error;
            EXPECT_EQ(length->nanometres, c.nanometres) << c.text;
            EXPECT_EQ(length->dotThousandths, c.dotThousandths) << c.text;
            EXPECT_EQ(length->inDots, c.dotThousandths != 0) << c.text;
        }
    }
    // A margin may be nothing, in any unit or none; never dots.
    std::string reason;
    EXPECT_EQ(host::parseLength("0", {}, &reason)->nanometres, 0u);
    EXPECT_FALSE(host::parseLength("36", {}, &reason));
    EXPECT_EQ(reason, "expected a length such as 11in, 297mm, 70mm or 36pt");
    EXPECT_FALSE(host::parseLength("99999999999in", {}, &reason));
    EXPECT_EQ(reason, "the length must be at most 100in");
    EXPECT_FALSE(host::parseLength("1.0001in", {}, &reason));
    EXPECT_EQ(reason, "give the length as a number with at most three decimals");
}

TEST(PageLength, DotsBecomeALengthOnTheirGrid) {
    std::string error;
    const struct {
        std::uint64_t dotThousandths;
        std::uint32_t dotsPerInch;
        std::uint64_t nanometres;  // 0: refused
    } cases[] = {{1'980'000, 180, 11 * host::kNanometresPerInch},
                 {792'000, 72, 11 * host::kNanometresPerInch},
                 {1'000, 180, 141'111},  // 141,111.1
                 {18'000'000, 180, 100 * host::kNanometresPerInch},
                 {18'000'001, 180, 0},  // just over 100 in
                 {1'000, 0, 0}};        // a grid without dots
    for (const auto& c : cases) {
        const auto length = host::onGrid({0, c.dotThousandths, true}, c.dotsPerInch, &error);
        if (c.nanometres == 0) {
            EXPECT_FALSE(length) << c.dotThousandths;
        } else {
            ASSERT_TRUE(length) << c.dotThousandths << ": " << error;
            EXPECT_EQ(length->nanometres, c.nanometres);
            EXPECT_FALSE(length->inDots);
        }
    }
    EXPECT_FALSE(host::onGrid({0, 18'000'001, true}, 180, &error));
    EXPECT_EQ(error, "--page-length 18000.001: more than 100in at 180 dots an inch");
}

TEST(PageLength, EveryPageEndsWhereItsLengthSaysWithoutDrift) {
    // 297 mm at 180 units an inch is 2104.72... units: pages end at round(k x that).
    host::FormFeeder a4({297 * host::kNanometresPerMillimetre}, 180);
    EXPECT_EQ(a4.unitsPerPage(), 2104u);
    std::uint64_t position = 0;
    for (int page = 1; page <= 1000; ++page) {
        position += 2088;  // 87 passes of 24 units
        position += a4.endPage(2088);
        const auto expected = static_cast<std::uint64_t>(std::llround(page * 297.0 / 25.4 * 180));
        ASSERT_EQ(position, expected) << "page " << page;
    }
    // 12 in at 216 units: a whole number of units, the same every page.
    host::FormFeeder twelve({12 * host::kNanometresPerInch}, 216);
    EXPECT_EQ(twelve.endPage(100), 12u * 216 - 100);
    EXPECT_EQ(twelve.endPage(100), 12u * 216 - 100);
    // A page that fed too far is caught up on the next.
    host::FormFeeder label({70 * host::kNanometresPerMillimetre}, 180);
    EXPECT_EQ(label.endPage(600), 0u);
    EXPECT_EQ(label.endPage(0), 992u - 600);
}

TEST(PaperFeed, AdvanceOfCarriageReturnsAndEscJOnly) {
    host::Profile profile;
    const struct {
        std::vector<std::uint8_t> advance;
        std::optional<std::uint32_t> units;
    } cases[] = {
        {{0x0D, 0x1B, 0x4A, 0x18}, 24},
        {{0x1B, 0x4A, 0x18, 0x1B, 0x4A, 0x01}, 25},
        {{0x0D, 0x0A}, std::nullopt},
        {{0x1B, 0x4A}, std::nullopt},
    };
    for (const auto& c : cases) {
        profile.advance = c.advance;
        EXPECT_EQ(host::advanceFeed(profile), c.units);
    }
}

}  // namespace
