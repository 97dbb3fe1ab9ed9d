// rastertopinprint run as CUPS runs it, on rasters written with libcups: the stream's dots
// are the raster's, bad rasters end in one ERROR: line, and a stalled or cancelled job
// leaves whole pages.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>
#include <tuple>

#include "tests/cups/filter_runner.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/escp_graphics_reader.hpp"
#include "tests/support/raster_fixtures.hpp"

namespace {

using testing_support::FilterCall;
using testing_support::Ink;
using testing_support::RasterPageDrawing;

using Dots = std::set<std::tuple<int, int, int>>;

// A rectangle, a diagonal and, for CMYK, a cyan block.
Ink shapes(unsigned x, unsigned y) {
    // The first match wins, so a dot has one ink. The diagonal starts at x = 40, just right of the
    // rectangle, which ends at x = 39, so the two never overlap.
    if (x >= 10 && x < 40 && y >= 5 && y < 31) return Ink::black;
    // The diagonal runs from (40, 0) to (89, 49) and crosses the cyan block from (70, 30) on.
    // Testing it before the block makes those twenty shared dots black; swapping the two lines
    // would move them to the cyan plane in the expected dots.
    if (x == y + 40 && y < 50) return Ink::black;
    if (x >= 70 && x < 95 && y >= 20 && y < 50) return Ink::cyan;
    return Ink::none;
}

// The dots a page shows: cyan on plane 2 and black on plane 3 of a colour printer, both on
// the one plane of a mono printer.
Dots dotsOf(const RasterPageDrawing& drawing, bool colour, unsigned keptWidth = 0xFFFF) {
    Dots dots;
    for (unsigned y = 0; y < drawing.height; ++y) {
        // A keptWidth below the drawing's width leaves out the columns that the filter is expected
        // to crop. The default of 65,535 is wider than the drawings here and crops nothing.
        for (unsigned x = 0; x < std::min(drawing.width, keptWidth); ++x) {
            const Ink ink = drawing.ink(x, y);
            if (ink == Ink::none) continue;
            const int plane = !colour ? 0 : ink == Ink::cyan ? 2 : 3;
            dots.emplace(static_cast<int>(x), static_cast<int>(y), plane);
        }
    }
    return dots;
}

// The static folder is made at the first call and shared by the tests in this process, so two
// different rasters must not use the same file name.
std::string fixture(const std::string& name) {
    static const std::string folder = testing_support::scratchDirectory("rasters");
    return folder + "/" + name;
}

// The hook is how a test interferes with a running filter: it gets the filter's process id, to
// signal it, and a descriptor of its output stream. Left empty, the filter runs undisturbed.
testing_support::FilterRun runRaster(const std::string& ppd, const std::string& input,
                                     std::function<void(pid_t, int)> hook = {}) {
    return testing_support::runFilter(FilterCall{"rastertopinprint", ppd, input, "", hook});
}

// One combination of raster format, PPD and printer geometry. The name also becomes the raster's
// file name and the test's name, so it has to be unique.
struct DotCase {
    const char* name;
    cups_cspace_t space;
    unsigned bits;
    // libcups writes an uncompressed version 3 raster for CUPS_RASTER_WRITE and a compressed
    // version 2 raster for CUPS_RASTER_WRITE_COMPRESSED, hence the v3 and v2 in the case names.
    cups_mode_t version;
    const char* ppd;
    // Dots per inch, across and then down.
    unsigned resolution[2];
    bool colour;
    // A fraction, rows over feed units, handed to the reader to turn paper feeds into row numbers.
    // A 24-pin printer feeds in 1/180 inch, so at 180 dpi it is 1 over 1. A 9-pin printer feeds in
    // 1/216 inch, so a row at 72 dpi takes 216 / 72 = 3 units: 1 over 3.
    int rowsPerFeedUnit[2];  // raster rows per ESC J unit
    // Set by hand for the cases whose passes are to be checked. w8_v3 has the same 360x180 dpi as
    // k1_v3_two_pass but another PPD, and leaves it false, so its passes are not looked at.
    bool twoPass = false;    // each line in two passes of alternate columns
};

class RasterDots : public ::testing::TestWithParam<DotCase> {};

// A round trip: the drawing is written as a raster, filtered to printer commands, and these are
// read back into dots, which must equal the dots worked out straight from the drawing. Two equal
// pages go in, so the second can be checked byte for byte against the first instead of being
// decoded again.
TEST_P(RasterDots, TheStreamPrintsTheRastersDots) {
    const DotCase& c = GetParam();
    RasterPageDrawing drawing;
    drawing.space = c.space;
    drawing.bits = c.bits;
    drawing.width = 100;
    drawing.height = 72;
    drawing.resolution[0] = c.resolution[0];
    drawing.resolution[1] = c.resolution[1];
    // A raster with one channel cannot hold cyan, so outside CMYK any inked dot is drawn black and
    // the cyan block prints with the rest. Naming std::function in one arm gives both arms of the
    // conditional the same type.
    drawing.ink = c.space == CUPS_CSPACE_CMYK
                      ? std::function<Ink(unsigned, unsigned)>(shapes)
                      : [](unsigned x, unsigned y) {
                            return shapes(x, y) == Ink::none ? Ink::none : Ink::black;
                        };
    const std::string input = fixture(std::string(c.name) + ".ras");
    testing_support::writeRaster(input, c.version, {drawing, drawing});

    const auto run = runRaster(c.ppd, input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // CUPS counts printed pages from these lines on standard error: page number, then copies.
    EXPECT_NE(run.err.find("PAGE: 2 1"), std::string::npos) << run.err;
    // The first 0x0C byte is taken as the form feed that ends page one, and the + 1 keeps it. A
    // new drawing must therefore not yield a graphics or length byte of 0x0C before it. With no
    // form feed at all, npos + 1 wraps to 0, the page is empty and the comparison of dots fails.
    const std::string firstPage = run.out.substr(0, run.out.find('\x0c') + 1);
    const auto printed = testing_support::readGraphics(
        std::span(reinterpret_cast<const std::uint8_t*>(firstPage.data()), firstPage.size()),
        c.rowsPerFeedUnit[0], c.rowsPerFeedUnit[1], c.colour);
    // Stops here if the stream could not be read, since the dots below would then mean nothing.
    ASSERT_EQ(printed.error, "");
    EXPECT_EQ(printed.pages, 1);
    // Equal sets mean that no dot is missing and none is extra. A dot struck twice counts once, so
    // overprinting does not show here.
    EXPECT_EQ(printed.dots, dotsOf(drawing, c.colour));
    // This also proves that nothing stands before, between or after the two pages: whatever setup
    // a page needs has to be repeated in it.
    EXPECT_EQ(run.out, firstPage + firstPage) << "both pages print alike";
    FilterCall named{"rastertopinprint", c.ppd, input, "", {}};
    named.inputAsArgument = true;
    // Compared inside EXPECT_TRUE, so that a failure prints the short message and not two binary
    // streams.
    EXPECT_TRUE(testing_support::runFilter(named).out == run.out) << "the file named as argument 6";
    if (c.twoPass) {
        // Each graphics command must keep to odd or to even columns, judged by its first dot:
        // columns 10, 12 and 14 pass, 10 and 11 do not. An empty command fails first, because
        // begin() has no dot to give there.
        for (const auto& command : printed.commands) {
            ASSERT_FALSE(command.dots.empty());
            const int parity = command.dots.begin()->first % 2;
            for (const auto& [x, y] : command.dots) ASSERT_EQ(x % 2, parity) << "dot " << x;
        }
    }
}

// The cases mix 1 and 8 bits, K, W and CMYK, both raster versions, and 9 and 24 pins. The function
// at the end names each test after its case; GoogleTest accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Rasters, RasterDots,
                         ::testing::Values(DotCase{"k1_v3",
                                                   CUPS_CSPACE_K,
                                                   1,
                                                   CUPS_RASTER_WRITE,
                                                   "pinprint-24pin.ppd",
                                                   {180, 180},
                                                   false,
                                                   {1, 1}},
                                           DotCase{"w1_v2",
                                                   CUPS_CSPACE_W,
                                                   1,
                                                   CUPS_RASTER_WRITE_COMPRESSED,
                                                   "pinprint-24pin.ppd",
                                                   {180, 180},
                                                   false,
                                                   {1, 1}},
                                           DotCase{"w8_v3",
                                                   CUPS_CSPACE_W,
                                                   8,
                                                   CUPS_RASTER_WRITE,
                                                   "pinprint-24pin.ppd",
                                                   {360, 180},
                                                   false,
                                                   {1, 1}},
                                           DotCase{"k8_v2",
                                                   CUPS_CSPACE_K,
                                                   8,
                                                   CUPS_RASTER_WRITE_COMPRESSED,
                                                   "pinprint-9pin.ppd",
                                                   {120, 72},
                                                   false,
                                                   {1, 3}},
                                           DotCase{"k1_v3_two_pass",
                                                   CUPS_CSPACE_K,
                                                   1,
                                                   CUPS_RASTER_WRITE,
                                                   "pinprint-24pin-2pass.ppd",
                                                   {360, 180},
                                                   false,
                                                   {1, 1},
                                                   true},
                                           DotCase{"w8_v2_9pin_two_pass",
                                                   CUPS_CSPACE_W,
                                                   8,
                                                   CUPS_RASTER_WRITE_COMPRESSED,
                                                   "pinprint-9pin.ppd",
                                                   {240, 72},
                                                   false,
                                                   {1, 3},
                                                   true},
                                           DotCase{"cmyk8_v2",
                                                   CUPS_CSPACE_CMYK,
                                                   8,
                                                   CUPS_RASTER_WRITE_COMPRESSED,
                                                   "pinprint-24pin-colour.ppd",
                                                   {180, 180},
                                                   true,
                                                   {1, 1}},
                                           DotCase{"cmyk8_v3_9pin",
                                                   CUPS_CSPACE_CMYK,
                                                   8,
                                                   CUPS_RASTER_WRITE,
                                                   "pinprint-9pin-colour.ppd",
                                                   {120, 72},
                                                   true,
                                                   {1, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RasterFilter, APageWiderThanThePrinterIsCroppedAndSaidOnce) {
    RasterPageDrawing drawing;
    drawing.width = 1500;
    drawing.height = 24;
    // Slanted lines of dots that run on past the crop. In row 0 the last dot kept is at x = 1435
    // and the next, at 1442, must be gone, so a crop in the wrong place changes the set.
    drawing.ink = [](unsigned x, unsigned y) { return (x + y) % 7 == 0 ? Ink::black : Ink::none; };
    const std::string input = fixture("wide.ras");
    testing_support::writeRaster(input, CUPS_RASTER_WRITE, {drawing, drawing});
    const auto run = runRaster("pinprint-24pin.ppd", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string firstPage = run.out.substr(0, run.out.find('\x0c') + 1);
    const auto printed = testing_support::readGraphics(
        std::span(reinterpret_cast<const std::uint8_t*>(firstPage.data()), firstPage.size()), 1, 1,
        false);
    // 1440 dots are 8 inches at 180 dpi; columns 1440 to 1499 are lost.
    EXPECT_EQ(printed.dots, dotsOf(drawing, false, 1440));
    const std::string said = "INFO: page 1 is 1500 dots wide";
    const auto first = run.err.find(said);
    EXPECT_NE(first, std::string::npos) << run.err;
    // The search goes on from the end of the first message. Page 2 is just as wide, so a notice
    // given per page would be found here.
    EXPECT_EQ(run.err.find("dots wide", first + said.size()), std::string::npos) << "said once";
}

// The tallest page a raster may have prints whole: its last whole pass ends at row 65,520.
TEST(RasterFilter, APageOf65535RowsPrints) {
    RasterPageDrawing page;
    page.width = 16;
    page.height = 65535;
    // 65,535 rows hold 2,730 passes of 24 rows and 15 rows more. The only dot is in row 65,519
    // counted from 0, the bottom row of the last whole pass, so it is lost if row counts overflow
    // or the last pass is dropped.
    page.ink = [](unsigned x, unsigned y) { return x == 3 && y == 65519 ? Ink::black : Ink::none; };
    const std::string input = fixture("tallest.ras");
    testing_support::writeRaster(input, CUPS_RASTER_WRITE_COMPRESSED, {page});
    const auto run = runRaster("pinprint-24pin.ppd", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto printed = testing_support::readGraphics(
        std::span(reinterpret_cast<const std::uint8_t*>(run.out.data()), run.out.size()), 1, 1,
        false);
    EXPECT_EQ(printed.error, "");
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_TRUE(printed.dots == (Dots{{3, 65519, 0}}));
}

TEST(RasterFilter, RowsBelowTheLastWholePassAreLeftOutAndADotThereIsWarnedOf) {
    // 60 rows on a 24-pin printer: two whole passes, and 12 rows the paper would have to
    // feed a whole pass for, past the foot of the page.
    RasterPageDrawing drawing;
    drawing.height = 60;
    drawing.ink = [](unsigned x, unsigned y) { return x == y ? Ink::black : Ink::none; };
    RasterPageDrawing blankTail = drawing;
    // The same first 48 rows as the other page but no dot below them, so this page must print
    // alike and give no warning.
    blankTail.ink = [](unsigned x, unsigned y) {
        return x == y && y < 48 ? Ink::black : Ink::none;
    };
    const std::string input = fixture("tail.ras");
    testing_support::writeRaster(input, CUPS_RASTER_WRITE, {drawing, blankTail});
    const auto run = runRaster("pinprint-24pin.ppd", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The message counts rows from 1: rows 49 to 60 are y = 48 to 59 in the drawing.
    EXPECT_NE(run.err.find("WARNING: page 1: rows 49 to 60 lie below the last whole pass"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("WARNING: page 2"), std::string::npos) << run.err;
    const auto printed = testing_support::readGraphics(
        std::span(reinterpret_cast<const std::uint8_t*>(run.out.data()), run.out.size()), 1, 1,
        false);
    Dots expected;
    for (int page = 0; page < 2; ++page) {
        // The whole stream is read at once, and the reader puts each further page 100,000 rows
        // lower. That is more than the 65,535 rows a page may have, so dots of different pages
        // cannot coincide: row 5 of the second page is y = 100,005.
        for (int y = 0; y < 48; ++y) expected.emplace(y, y + 100000 * page, 0);
    }
    EXPECT_EQ(printed.dots, expected);
}

// Faults a raster can have, each refused with one ERROR: line and exit code 1, without a
// crash and without allocating what a header claims.
TEST(RasterFilter, BadRastersEndInOneErrorLine) {
    // The faults are made from one good page, each changing only what its fault needs, so that the
    // expected message has a single cause.
    RasterPageDrawing good;
    good.ink = shapes;
    const cups_page_header2_t valid = testing_support::headerFor(good);

    cups_page_header2_t zeroWidth = valid;
    // The line length goes to zero as well, so that the header agrees with itself and only the
    // width is at fault.
    zeroWidth.cupsWidth = 0;
    zeroWidth.cupsBytesPerLine = 0;
    cups_page_header2_t tall = valid;
    tall.cupsHeight = 4'000'000'000u;
    // A line of 4 GB: libcups would reserve it when it reads the header.
    cups_page_header2_t wide = valid;
    wide.cupsColorSpace = CUPS_CSPACE_CMYK;
    wide.cupsBitsPerColor = 8;
    wide.cupsBitsPerPixel = 32;
    wide.cupsWidth = 1'000'000'000u;
    // 1,000,000,000 pixels of 4 bytes each, which still fits the header's 32-bit field, so the
    // length matches the width.
    wide.cupsBytesPerLine = 4'000'000'000u;
    cups_page_header2_t rgb = valid;
    rgb.cupsColorSpace = CUPS_CSPACE_RGB;
    rgb.cupsBitsPerColor = 8;
    rgb.cupsBitsPerPixel = 24;
    // Three bytes a pixel, to match 24 bits: the colour space is then the only thing to refuse.
    rgb.cupsBytesPerLine = 3 * valid.cupsWidth;
    RasterPageDrawing colour = good;
    colour.space = CUPS_CSPACE_CMYK;
    colour.bits = 8;
    RasterPageDrawing fine = good;
    fine.resolution[0] = fine.resolution[1] = 300;
    RasterPageDrawing finerDown = good;  // 180 x 360 dpi, on a later page
    finerDown.resolution[1] = 360;
    cups_page_header2_t rowTooMany = valid;
    // One row more than the tallest page that prints.
    rowTooMany.cupsHeight = 65536;

    // The error is matched right after "ERROR: " and may be just the start of the message, as in
    // "page 1: ".
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;
        const char* error;
        bool pagesBefore;  // a good page goes out before the fault
    };
    // The writers capture the headers and drawings above by reference and run in the loop below,
    // while those are still alive.
    const Case cases[] = {
        {"empty", [](const std::string& path) { testing_support::writeFile(path, ""); },
         "the raster holds no page", false},
        {"zero-width",
         [&](const std::string& path) { testing_support::writeRawRaster(path, {zeroWidth}, 4); },
         "page 1: libcups refused the page header", false},
        {"zero-width-second-page",
         [&](const std::string& path) {
             testing_support::writeRawRaster(path, {valid}, valid.cupsHeight);
             std::string bytes = testing_support::readFile(path);
             bytes.append(reinterpret_cast<const char*>(&zeroWidth), sizeof zeroWidth);
             // Bytes after the header, so that the input does not end with it: the header must be
             // refused for its content, not taken for a cut one.
             bytes.append(64, '\0');
             testing_support::writeFile(path, bytes);
         },
         "page 2: libcups refused the page header", true},
        // libcups reads a compressed raster ahead, so the end of the input has been seen
        // before the refused header is read.
        {"zero-width-second-page-compressed",
         [&](const std::string& path) {
             testing_support::writeRaster(path, CUPS_RASTER_WRITE_COMPRESSED, {good});
             std::string bytes = testing_support::readFile(path);
             bytes.append(reinterpret_cast<const char*>(&zeroWidth), sizeof zeroWidth);
             testing_support::writeFile(path, bytes);
         },
         "page 2: libcups refused the page header", true},
        {"second-header-cut-short",
         [&](const std::string& path) {
             testing_support::writeRawRaster(path, {valid}, valid.cupsHeight);
             std::string bytes = testing_support::readFile(path);
             // The first 100 bytes of a header that is itself valid, so only its length is wrong.
             bytes.append(reinterpret_cast<const char*>(&valid), 100);
             testing_support::writeFile(path, bytes);
         },
         "page 2: the raster ends inside the page header", true},
        {"second-header-cut-short-compressed",
         [&](const std::string& path) {
             testing_support::writeRaster(path, CUPS_RASTER_WRITE_COMPRESSED, {good});
             std::string bytes = testing_support::readFile(path);
             // One byte short of a whole header, the narrowest cut there is.
             bytes.append(reinterpret_cast<const char*>(&valid), sizeof valid - 1);
             testing_support::writeFile(path, bytes);
         },
         "page 2: the raster ends inside the page header", true},
        {"tall", [&](const std::string& path) { testing_support::writeRawRaster(path, {tall}, 4); },
         "page 1: cupsHeight 4000000000: a page is 1 to 65535 rows high", false},
        {"65536-rows",
         [&](const std::string& path) { testing_support::writeRawRaster(path, {rowTooMany}, 4); },
         "page 1: cupsHeight 65536: a page is 1 to 65535 rows high", false},
        {"four-gigabyte-line",
         [&](const std::string& path) { testing_support::writeRawRaster(path, {wide}, 0); },
         "page 1: ", false},
        {"rgb", [&](const std::string& path) { testing_support::writeRawRaster(path, {rgb}, 4); },
         "page 1: cupsColorSpace 1: only K, W, sW and CMYK rasters print", false},
        {"cmyk-on-mono",
         [&](const std::string& path) {
             testing_support::writeRaster(path, CUPS_RASTER_WRITE, {colour});
         },
         "page 1: the raster is CMYK at 180x180dpi", false},
        {"300-dpi",
         [&](const std::string& path) {
             testing_support::writeRaster(path, CUPS_RASTER_WRITE, {fine});
         },
         "page 1: the raster is grey at 300x300dpi", false},
        {"cmyk-second-page",
         [&](const std::string& path) {
             // The first page suits the printer and goes out before the second is refused, so the
             // check against the profile has to be made for every page, not once a job.
             testing_support::writeRaster(path, CUPS_RASTER_WRITE, {good, colour});
         },
         "page 2: the raster is CMYK, and profile lq-180 prints 1 plane", true},
        {"finer-vertically-second-page",
         [&](const std::string& path) {
             testing_support::writeRaster(path, CUPS_RASTER_WRITE, {good, finerDown});
         },
         "page 2: the raster is 180x360dpi, and profile lq-180 prints 180x180dpi", true},
        {"truncated",
         [&](const std::string& path) {
             testing_support::writeRaster(path, CUPS_RASTER_WRITE, {good});
             // The cut falls in the data of the only page. Its pagesBefore is true because the
             // started page itself must still be ejected with a form feed.
             std::filesystem::resize_file(path, std::filesystem::file_size(path) - 100);
         },
         "page 1: the raster ends after row", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = fixture(std::string(c.name) + ".ras");
        c.write(input);
        const auto run = runRaster("pinprint-24pin.ppd", input);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(std::string("ERROR: ") + c.error), std::string::npos) << run.err;
        std::size_t errors = 0;
        // Stepping on by one after each find keeps the loop from finding the same match again.
        for (std::size_t at = 0; (at = run.err.find("ERROR:", at)) != std::string::npos; ++at) {
            ++errors;
        }
        EXPECT_EQ(errors, 1u) << run.err;
        if (c.pagesBefore) {
            EXPECT_EQ(run.out.back(), '\x0c') << "the page before the fault is whole";
        } else {
            EXPECT_EQ(run.out, "") << "nothing reaches the printer";
        }
    }
}

// Two black pages of several strips each: enough to fill the pipe to the printer.
std::string twoFullPages() {
    RasterPageDrawing page;
    page.width = 1440;
    page.height = 1980;
    // Cells three dots wide, four inked and one blank: in row 0, columns 0 to 2 are blank and 3 to
    // 14 black. Each row shifts the pattern by one cell.
    page.ink = [](unsigned x, unsigned y) { return (x / 3 + y) % 5 ? Ink::black : Ink::none; };
    const std::string input = fixture("full-pages.ras");
    testing_support::writeRaster(input, CUPS_RASTER_WRITE_COMPRESSED, {page, page});
    return input;
}

TEST(RasterFilter, AStalledPrinterGetsTheSameStreamOnceItTakesDataAgain) {
    const std::string input = twoFullPages();
    const auto reference = runRaster("pinprint-24pin.ppd", input);
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    // Nothing takes the filter's output while the hook runs, so the filter fills the pipe and has
    // to wait. It must neither give up nor lose or repeat bytes when the reading starts.
    const auto stalled = runRaster("pinprint-24pin.ppd", input, [](pid_t, int) {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    });
    ASSERT_EQ(stalled.exitCode, 0) << stalled.err;
    EXPECT_TRUE(stalled.out == reference.out) << "the stalled stream differs";
}

// A small page sits in the filter's buffer until the page is passed on whole; a reader that
// has gone by then fails that write for good, as it fails any other.
TEST(RasterFilter, AReaderThatClosedEndsTheJobAtOnceInOneLine) {
    RasterPageDrawing page;
    page.width = 100;
    // Two whole passes of 24 rows, so no rows are left over to warn of.
    page.height = 48;
    page.ink = shapes;
    const std::string input = fixture("reader-closed.ras");
    testing_support::writeRaster(input, CUPS_RASTER_WRITE_COMPRESSED, {page});
    FilterCall call{"rastertopinprint", "pinprint-24pin.ppd", input, "", {}};
    call.readerClosed = true;
    const auto run = testing_support::runFilter(call);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("ERROR: cannot write the output: the reader closed it"),
              std::string::npos)
        << run.err;
    // A reader that has gone must not be reported as one that is merely slow.
    EXPECT_EQ(run.err.find("not ready"), std::string::npos) << run.err;
}

TEST(RasterFilter, ACancelledJobEndsWithAWholePageAndTheTrailer) {
    const std::string input = twoFullPages();
    const auto reference = runRaster("pinprint-24pin.ppd", input);
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    // The signal comes once the pipe to the printer is full (its content stops growing):
    // the filter is then inside the first page, waiting to send.
    const auto cancelled = runRaster("pinprint-24pin.ppd", input, [](pid_t filter, int stream) {
        testing_support::waitUntilTheStreamIsFull(stream);
        ::kill(filter, SIGTERM);
        // Gives the filter time to take the signal while it is still blocked. If the stream were
        // drained at once, it could print on before it noticed the cancel.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    EXPECT_EQ(cancelled.exitCode, 0) << cancelled.err;
    EXPECT_NE(cancelled.err.find("INFO: cancelled"), std::string::npos) << cancelled.err;
    const std::string& out = cancelled.out;
    // The ending checked below is 8 bytes long, and the subtraction of 4 further down relies on
    // the size too.
    ASSERT_GT(out.size(), 8u);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\x0c'), 1) << "one page, ejected";
    // The pass in progress ends with its advance (CR ESC J 24); then the trailer, ESC U 0,
    // that the page's last pass would have carried, and the form feed.
    EXPECT_TRUE(out.ends_with("\r\x1bJ\x18\x1bU" + std::string(1, '\0') + "\x0c"));
    // The reference holds two equal pages, so half of it is one full page; anything shorter shows
    // that the page stopped early.
    EXPECT_LT(out.size(), reference.out.size() / 2) << "the page was cut short";
    // Leaves off the last 4 bytes, ESC U 0 and the form feed. An uncancelled page has more passes
    // at that point, so only the bytes before them can agree.
    const std::size_t sent = out.size() - 4;
    EXPECT_TRUE(out.substr(0, sent) == reference.out.substr(0, sent))
        << "what went out is the page as it prints uncancelled";
}

}  // namespace
