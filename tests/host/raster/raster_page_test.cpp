// Raster pages through the real module: every pixel's colour prints in exactly its planes
// on every kind of printer, whatever the memory budget and so the strip height, and a
// source that fails ends the page without taking more rows.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

#include "host/job/page_job.hpp"
#include "host/profile/profile.hpp"
#include "host/raster/raster_page.hpp"
#include "interface/host_interface.hpp"
#include "tests/support/escp_graphics_reader.hpp"
#include "tests/support/memory_rows.hpp"
#include "tests/support/module_host.hpp"

namespace {

using testing_support::MemoryRows;

using Dots = std::set<std::tuple<int, int, int>>;

// Noise, runs of one colour, and blank bands, so that strips hold few or many colours.
std::vector<std::uint8_t> randomPicture(std::mt19937& random, int width, int height) {
    // The vector starts zeroed, so style 3 leaves its row blank and style 2 leaves all but the
    // last column blank.
    std::vector<std::uint8_t> pixels(std::size_t(width) * height);
    std::uniform_int_distribution<int> colour(0, 15), style(0, 3);
    for (int y = 0; y < height; ++y) {
        const int kind = style(random);
        // Drawn for every row, though only styles 1 and 2 use it. It can be 0, which makes those
        // rows blank too.
        const int runColour = colour(random);
        for (int x = 0; x < width; ++x) {
            std::uint8_t& pixel = pixels[std::size_t(y) * width + x];
            if (kind == 0) pixel = static_cast<std::uint8_t>(colour(random));
            // Nine columns in each 17 carry the colour, so the edges of the runs fall at varying
            // bit positions within a byte.
            if (kind == 1) pixel = x % 17 < 9 ? static_cast<std::uint8_t>(runColour) : 0;
            if (kind == 2 && x == width - 1) pixel = static_cast<std::uint8_t>(runColour);
        }
    }
    return pixels;
}

// Bit p of a pixel's colour is a dot in plane p: with four planes, colour 5 gives dots in planes 0
// and 2. With one plane only bit 0 counts, so colour 5 prints and colour 6 does not.
Dots expectedDots(const std::vector<std::uint8_t>& pixels, int width, int planes) {
    Dots dots;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        for (int p = 0; p < planes; ++p) {
            if (pixels[i] >> p & 1)
                dots.emplace(int(i % width), int(i / width), planes == 1 ? 0 : p);
        }
    }
    return dots;
}

struct Printer {
    const char* stem;
    // A ratio of 1 to 3 means three units move the paper one row, so an advance of 24 units is 8
    // rows.
    int rowsNumerator, rowsDenominator;  // raster rows per ESC J unit
};

TEST(RasterPage, EveryPixelInItsOwnPlanesOnEveryKindOfPrinter) {
    const Printer printers[] = {
        {"lq-180", 1, 1}, {"lq-180-colour", 1, 1}, {"fx-120", 1, 3}, {"fx-120-colour", 1, 3}};
    // The fixed seed repeats the same sequence on each run. The generator is shared by the loops
    // below, so each printer and size gets a picture of its own.
    std::mt19937 random(7);
    for (const Printer& printer : printers) {
        host::ProfileError profileError;
        const auto profile = host::loadProfileValue(printer.stem, &profileError);
        ASSERT_TRUE(profile) << profileError.message;
        for (const auto& [width, height] :
             {std::pair{157, 101}, std::pair{5, 30}, std::pair{320, 48}}) {
            const auto pixels = randomPicture(random, width, height);
            const Dots expected = expectedDots(pixels, width, profile->planes);
            // Room for one pass in each plane beyond the fixed needs, with the row width rounded
            // up to whole bytes: 157 columns take 20 bytes, so 24 pins need 480 bytes a plane.
            const std::uint32_t onePassBudget = hostif::device::minimumBytes +
                                                profile->columnBufferBytes() +
                                                profile->planes * ((width + 7) / 8) * profile->pins;
            // Both budgets print the same picture against the same expected dots, so the strip
            // height must not show in the result.
            for (std::uint32_t budget : {std::uint32_t{1} << 24, onePassBudget}) {
                // A new host for each budget keeps the sink's bytes to a single job.
                testing_support::ModuleHost mh(testing_support::Load::fromLibrary,
                                               host::HostOptions{budget});
                host::RasterCanvas canvas(mh.host, *profile);
                MemoryRows rows(width, pixels);
                host::RasterPage page(canvas, rows, static_cast<std::uint16_t>(width), height);
                host::PageJob job(mh.host, *profile, {});
                const host::JobOutcome outcome = job.print(page);
                ASSERT_EQ(outcome.kind, host::JobOutcome::Kind::done) << outcome.message;
                const auto printed =
                    testing_support::readGraphics(mh.sink.bytes(), printer.rowsNumerator,
                                                  printer.rowsDenominator, profile->colour);
                ASSERT_EQ(printed.error, "") << printer.stem;
                EXPECT_EQ(printed.pages, 1);
                // Comparing inside EXPECT_TRUE makes a failure report the two counts instead of
                // the sets' elements.
                EXPECT_TRUE(printed.dots == expected)
                    << printer.stem << " " << width << " x " << height << " budget " << budget
                    << ": " << printed.dots.size() << " dots printed, " << expected.size()
                    << " expected";
                // Blank rows count as well: the page has to take every row of the source, even
                // where nothing prints.
                EXPECT_EQ(page.rowsTaken(), std::uint32_t(height));
            }
        }
    }
}

TEST(RasterPage, AFailingSourceEndsThePage) {
    host::ProfileError profileError;
    const auto profile = host::loadProfileValue("lq-180", &profileError);
    ASSERT_TRUE(profile);
    // One pass a strip: the source fails in the third strip.
    testing_support::ModuleHost mh(
        testing_support::Load::fromLibrary,
        host::HostOptions{std::uint32_t{hostif::device::minimumBytes} +
                          profile->columnBufferBytes() + 8u * profile->pins});
    host::RasterCanvas canvas(mh.host, *profile);
    // Every pixel is colour 1, so any row that prints leaves dots. The source gives out after 50
    // rows, two rows into the strip that covers rows 48 to 71.
    MemoryRows rows(64, std::vector<std::uint8_t>(64 * 240, 1), 50);
    host::RasterPage page(canvas, rows, 64, 240);
    host::PageJobOptions options;
    // The job learns of the failed source only through this callback, which reads the page by
    // reference, so the page has to outlive the print call.
    options.stopRequested = [&] { return page.failed(); };
    host::PageJob job(mh.host, *profile, options);
    const host::JobOutcome outcome = job.print(page);
    // The failure reaches the job as a requested stop, so the outcome carries no message and
    // page.failed() is what tells the cause.
    EXPECT_EQ(outcome.message, "");
    EXPECT_TRUE(page.failed());
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(page.rowsTaken(), 50u);
    const auto printed = testing_support::readGraphics(mh.sink.bytes(), 1, 1, false);
    ASSERT_EQ(printed.error, "");
    // Lowest on the paper, so the greatest y. Two full strips of 24 rows end at row 47; printing
    // the two rows already taken from the third would give 49.
    int lowest = 0;
    for (const auto& [x, y, plane] : printed.dots) lowest = std::max(lowest, y);
    EXPECT_EQ(lowest, 47) << "the strip that failed prints nothing of its own";
}

}  // namespace
