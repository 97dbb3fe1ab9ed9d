// Placement and paper length, as pure arithmetic: fit to width on non-square dots, own size
// from the file's density or --dpi, --scale, shrunk PDF pages; page lengths and the feed
// that ends each page of a continuous form without drift.
#include <gtest/gtest.h>

#include <cmath>

#include "host/job/paper_feed.hpp"
#include "host/print/page_length.hpp"
#include "host/print/placement.hpp"

namespace {

using host::PlacementOptions;
using Sizing = host::PlacementOptions::Sizing;

// Builds a header from size and density alone. A density left at 0 stands for a file that states
// none, which own size without --dpi refuses.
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
    // Width in dots, then dots per inch across and down. All three are 8 inches wide (960/120,
    // 2880/360, 1440/180), so only the dot shape changes the expected rows.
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
    // Fit and own size work in inches: 100 x 100 pixels at 200 x 100 dpi are 0.5 x 1 inch, so 8
    // inches wide is 16 tall, 2880 rows at 180. Own size of 30 x 15 inches is reduced to 8 x 4.
    // Scale counts dots instead, so 157 x 61 stays so even on non-square dots.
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
    // One dot too wide is refused at a fixed scale, where own size would have been reduced to the
    // paper.
    EXPECT_FALSE(host::placeImage(picture(1441, 1), {Sizing::scaled, 0, 1}, lq180, &error));
    EXPECT_EQ(error, "at --scale 1 the image is 1441 dots wide, more than the printable 1440");
    // Fitting one pixel to 1440 dots multiplies the height as well: 65535 x 1440 = 94370400 rows.
    // Only the start of the message is compared.
    EXPECT_FALSE(host::placeImage(picture(1, 65535), {}, lq180, &error));
    EXPECT_EQ(error.rfind("placed 1440 dots wide it would be 94370400 rows long", 0), 0u) << error;
}

TEST(Placement, PdfPagesAtOwnSizeOrShrunk) {
    std::string error;
    // Letter, 8.5 x 11 in, on 8 in of paper at 360 x 180 dpi: shrunk to 8/8.5.
    const auto letter = host::placePdfPage({612, 792}, {2880, 360, 180}, &error);
    ASSERT_TRUE(letter) << error;
    EXPECT_EQ(letter->width, 2880u);
    EXPECT_EQ(letter->height, 1864u);  // 11 in x 180 x 8/8.5
    // The same factor lowers the rendering density: 360 x 8/8.5 is about 338.8 dpi, at which 8.5
    // inches fill exactly 2880 dots.
    EXPECT_NEAR(letter->shrunk, 8 / 8.5, 1e-9);
    EXPECT_NEAR(letter->renderDpiX, 360 * 8 / 8.5, 1e-9);
    // 288 x 144 points are 4 x 2 inches, which fit, so the factor is exactly 1 and the printer's
    // own densities are kept.
    const auto label = host::placePdfPage({288, 144}, {960, 120, 72}, &error);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->width, 480u);
    EXPECT_EQ(label->height, 144u);
    EXPECT_EQ(label->shrunk, 1);
    EXPECT_EQ(label->renderDpiY, 72);
}

// Lengths are compared as whole nanometres, so fractions such as 70.125 mm stay exact. The cases
// fix the limits: 100 inches passes and 101 does not, three decimals pass and four do not, and a
// number needs its unit directly after it.
TEST(PageLength, ParsedWithUnits) {
    const struct {
        std::string text;
        std::uint64_t nanometres;  // 0: refused
    } cases[] = {
        {"11in", 11 * host::kNanometresPerInch},
        {"8.5in", 85 * host::kNanometresPerInch / 10},
        {"297mm", 297 * host::kNanometresPerMillimetre},
        {"70.125mm", 70'125'000},
        {"21cm", 210 * host::kNanometresPerMillimetre},
        {"100in", 100 * host::kNanometresPerInch},
        {"101in", 0},
        {"0mm", 0},
        {"11", 0},
        {"in", 0},
        {"1.2345in", 0},
        {"11 in", 0},
        {"1.2.3mm", 0},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto length = host::parsePageLength(c.text, &error);
        if (c.nanometres == 0) {
            EXPECT_FALSE(length) << c.text;
            // A refusal has to quote the text as it was given, right after the option's name.
            EXPECT_EQ(error.rfind("--page-length " + c.text + ": ", 0), 0u) << error;
        } else {
            ASSERT_TRUE(length) << c.text << ": " << error;
            EXPECT_EQ(length->nanometres, c.nanometres) << c.text;
        }
    }
}

// endPage takes the units already fed on a page and returns the feed still needed. The feeder
// carries its position from page to page, so calls must follow page order.
TEST(PageLength, EveryPageEndsWhereItsLengthSaysWithoutDrift) {
    // 297 mm at 180 units an inch is 2104.72... units: pages end at round(k x that).
    host::FormFeeder a4({297 * host::kNanometresPerMillimetre}, 180);
    EXPECT_EQ(a4.unitsPerPage(), 2104u);
    std::uint64_t position = 0;
    for (int page = 1; page <= 1000; ++page) {
        position += 2088;  // 87 passes of 24 units
        // Page 1 ends at 2105 and gets 17 more units; page 2 ends at 4209 and gets 16. Feeding
        // unitsPerPage, 2104, each time would fall 724 units short after 1000 pages.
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
    // Two labels end at 992 units (2 x 496.06). The first page already fed 600, past its own end,
    // so the second gets the remaining 392.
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
    // The counts of successive ESC J commands add up, 24 + 1 = 25, and a carriage return adds
    // nothing. A line feed, or an ESC J without its count byte, gives no value at all rather than
    // 0.
    for (const auto& c : cases) {
        profile.advance = c.advance;
        EXPECT_EQ(host::advanceFeed(profile), c.units);
    }
}

}  // namespace
