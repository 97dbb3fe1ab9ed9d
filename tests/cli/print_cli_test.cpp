// pinprint print as users run it, the stream read back into dots: bilevel pictures keep
// their own dots, pure colours land in their planes, pictures are placed on non-square
// dots, files of several pictures give a page each, long pictures flow onto more pages, and
// continuous forms end each page exactly where its length says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "tests/support/cli_runner.hpp"
#include "tests/support/escp_graphics_reader.hpp"
#include "tests/support/image_writers.hpp"

namespace {

using Dots = std::set<std::tuple<int, int, int>>;
using testing_support::readFile;
using testing_support::runPinprint;
using testing_support::scratchDirectory;
using testing_support::writeFile;

testing_support::PrintedDots readBack(const std::string& path, bool nineDot, bool colour) {
    const std::string stream = readFile(path);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
    return testing_support::readGraphics({bytes, stream.size()}, 1, nineDot ? 3 : 1, colour);
}

std::vector<std::uint8_t> randomBilevel(std::mt19937& random, int width, int height) {
    std::vector<std::uint8_t> inked(std::size_t(width) * height);
    std::bernoulli_distribution dot(0.3);
    for (auto& pixel : inked) pixel = dot(random);
    return inked;
}

Dots dotsOf(const std::vector<std::uint8_t>& inked, int width) {
    Dots dots;
    for (std::size_t i = 0; i < inked.size(); ++i) {
        if (inked[i]) dots.emplace(int(i % width), int(i / width), 0);
    }
    return dots;
}

TEST(PrintCommand, BilevelPngAndPbmKeepEveryDot) {
    const std::string dir = scratchDirectory("print-bilevel");
    std::mt19937 random(11);
    const int width = 157, height = 61;
    const auto inked = randomBilevel(random, width, height);
    testing_support::PngDrawing png;
    png.width = width;
    png.height = height;
    png.bitDepth = 1;
    for (std::uint8_t pixel : inked) png.samples.push_back(pixel ? 0 : 1);
    writeFile(dir + "/dots.png", testing_support::pngFile(png));
    writeFile(dir + "/dots.pbm", testing_support::pbmFile(width, height, inked));
    // Two-pass profiles print alternate columns on two planes; the reader puts them back
    // together as one.
    for (const char* profile : {"lq-180", "fx-120", "fx-240"}) {
        for (const char* file : {"dots.png", "dots.pbm"}) {
            const auto run = runPinprint(std::string("print ") + dir + "/" + file +
                                         " --scale 1 --dither threshold --profile " + profile +
                                         " -o " + dir + "/out.prn");
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.err, "");
            const auto printed = readBack(dir + "/out.prn", profile[0] == 'f', false);
            ASSERT_EQ(printed.error, "");
            EXPECT_EQ(printed.pages, 1);
            EXPECT_TRUE(printed.dots == dotsOf(inked, width)) << profile << " " << file;
        }
    }
}

TEST(PrintCommand, BilevelRowsGoPackedAndPrintAsTheirGreyCopy) {
    // A PBM goes to the page packed; the same dots as a PGM of 0 and 255 take the path of
    // every grey picture. The streams must be the same, in mono and in colour.
    const std::string dir = scratchDirectory("print-packed");
    std::mt19937 random(5);
    const int width = 203, height = 77;
    const auto inked = randomBilevel(random, width, height);
    std::string pgm = "P5 " + std::to_string(width) + " " + std::to_string(height) + " 255\n";
    for (std::uint8_t pixel : inked) pgm += pixel ? '\0' : '\xFF';
    writeFile(dir + "/dots.pbm", testing_support::pbmFile(width, height, inked));
    writeFile(dir + "/dots.pgm", pgm);
    for (const char* profile : {"lq-180", "lq-180-colour"}) {
        for (const char* file : {"dots.pbm", "dots.pgm"}) {
            const auto run =
                runPinprint(std::string("print ") + dir + "/" + file + " --scale 1 --profile " +
                            profile + " -o " + dir + "/" + file + ".prn");
            ASSERT_EQ(run.exitCode, 0) << run.err;
        }
        EXPECT_EQ(readFile(dir + "/dots.pbm.prn"), readFile(dir + "/dots.pgm.prn")) << profile;
    }
}

TEST(PrintCommand, PureColoursLandInTheirPlanesWithTheirColourCodes) {
    const std::string dir = scratchDirectory("print-colours");
    // Eight columns of 8 x 24 pixels: cyan, magenta, yellow, black, red, green, blue, white.
    const std::uint8_t colours[8][3] = {{0, 255, 255}, {255, 0, 255},  {255, 255, 0},
                                        {0, 0, 0},     {255, 0, 0},    {0, 255, 0},
                                        {0, 0, 255},   {255, 255, 255}};
    const std::vector<std::set<int>> planes = {{2}, {1}, {0}, {3}, {0, 1}, {0, 2}, {1, 2}, {}};
    testing_support::PngDrawing png;
    png.width = 64;
    png.height = 24;
    png.colourType = 2;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 64; ++x)
            png.samples.insert(png.samples.end(), colours[x / 8], colours[x / 8] + 3);
    }
    writeFile(dir + "/colours.png", testing_support::pngFile(png));
    for (const char* dither : {"threshold", "fs", "ordered"}) {
        const auto run = runPinprint("print " + dir + "/colours.png --scale 1 --dither " + dither +
                                     " --profile lq-180-colour -o " + dir + "/out.prn");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto printed = readBack(dir + "/out.prn", false, true);
        ASSERT_EQ(printed.error, "");
        Dots expected;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 64; ++x) {
                for (int plane : planes[x / 8]) expected.emplace(x, y, plane);
            }
        }
        EXPECT_TRUE(printed.dots == expected) << dither;
        // Every colour pass names its ink with the code the printer knows.
        const std::string stream = readFile(dir + "/out.prn");
        std::set<int> codes;
        for (std::size_t at = stream.find("\x1Br"); at != std::string::npos;
             at = stream.find("\x1Br", at + 1)) {
            codes.insert(static_cast<unsigned char>(stream[at + 2]));
        }
        EXPECT_EQ(codes, (std::set<int>{0, 1, 2, 4})) << dither;
    }
}

// The extent of the printed dots: width and height.
std::pair<int, int> extent(const Dots& dots) {
    int right = -1, bottom = -1;
    for (const auto& [x, y, plane] : dots) {
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
    return {right + 1, bottom + 1};
}

TEST(PrintCommand, PlacedOnNonSquareDots) {
    const std::string dir = scratchDirectory("print-placed");
    // A square's outline: the dots at the edges of its placed extent.
    std::vector<std::uint8_t> outline(50 * 50, 0);
    for (int i = 0; i < 50; ++i)
        outline[i] = outline[49 * 50 + i] = outline[i * 50] = outline[i * 50 + 49] = 1;
    writeFile(dir + "/square.pbm", testing_support::pbmFile(50, 50, outline));
    const struct {
        std::string options;
        std::pair<int, int> size;
    } cases[] = {
        // 8 in square: 960 dots at 120 dpi, 576 rows at 72 dpi.
        {"--profile fx-120", {960, 576}},
        {"--profile lq-360", {2880, 1440}},
        // Half an inch at --dpi 100.
        {"--profile fx-120 --dpi 100", {60, 36}},
        {"--profile fx-120 --scale 2", {100, 100}},
    };
    for (const auto& c : cases) {
        const auto run = runPinprint("print " + dir + "/square.pbm --dither threshold " +
                                     c.options + " -o " + dir + "/out.prn");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto printed =
            readBack(dir + "/out.prn", c.options.find("fx-") != std::string::npos, false);
        ASSERT_EQ(printed.error, "");
        EXPECT_EQ(extent(printed.dots), c.size) << c.options;
        EXPECT_TRUE(printed.dots.count({0, 0, 0}) == 1) << c.options;
    }
}

TEST(PrintCommand, APdfPageWiderThanThePaperIsShrunkWithOneWarning) {
    const std::string dir = scratchDirectory("print-shrunk");
    // Two US Letter pages, 8.5 in wide, on 8 in of paper: 94 %, said once.
    writeFile(dir + "/letter.pdf", testing_support::pdfFile(612, 792, {"0 g 0 0 612 1 re f", ""}));
    const auto run = testing_support::runPinprintIn(dir, "", "print letter.pdf -o out.prn");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              "pinprint: warning: letter.pdf: page 1: shrunk to 94 % to fit the printable width\n");
    const auto printed = readBack(dir + "/out.prn", false, false);
    EXPECT_EQ(extent(printed.dots).first, 1440) << "the page's full width, shrunk";
}

// Line art prints crisp, wherever its edges fall between dots: a slanted shape's rows are
// each one unbroken run of dots, and a hairline thinner than a dot has a dot in every column
// it crosses (anti-aliased, it would come out grey and be dithered into a broken line). At
// 180 and at 120 x 72 dpi.
TEST(PrintCommand, PdfLineArtPrintsCrisp) {
    const std::string dir = scratchDirectory("print-pdf-crisp");
    writeFile(dir + "/art.pdf",
              testing_support::pdfFile(72, 72,
                                       {"0 g 18.1 5.3 m 30.7 18.2 l 18.1 30.9 l "
                                        "5.4 18.2 l h f 0 G 0.2 w 36.3 40.1 m 70.2 60.3 l S"}));
    for (const auto& [profile, middle] : {std::pair{"lq-180", 90}, std::pair{"fx-120", 60}}) {
        SCOPED_TRACE(profile);
        const auto run = runPinprint(std::string("print ") + dir + "/art.pdf --profile " + profile +
                                     " -o " + dir + "/out.prn");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto printed = readBack(dir + "/out.prn", profile[0] == 'f', false);
        ASSERT_EQ(printed.error, "");
        std::map<int, std::pair<int, int>> runs;  // the diamond's rows: first and last dot
        std::map<int, int> dotsInRow, lineDotsInColumn;
        for (const auto& [x, y, plane] : printed.dots) {
            if (x >= middle) {
                ++lineDotsInColumn[x];
                continue;
            }
            auto [it, added] = runs.try_emplace(y, x, x);
            it->second.first = std::min(it->second.first, x);
            it->second.second = std::max(it->second.second, x);
            ++dotsInRow[y];
        }
        ASSERT_GT(runs.size(), 15u);
        for (const auto& [y, run] : runs) {
            EXPECT_EQ(dotsInRow[y], run.second - run.first + 1)
                << "row " << y << " from " << run.first << " to " << run.second;
        }
        ASSERT_FALSE(lineDotsInColumn.empty());
        const int first = lineDotsInColumn.begin()->first, last = lineDotsInColumn.rbegin()->first;
        EXPECT_GT(last - first, middle * 8 / 10);
        EXPECT_EQ(lineDotsInColumn.size(), std::size_t(last - first + 1))
            << "the hairline has a dot in every column from " << first << " to " << last;
    }
}

TEST(PrintCommand, APageForEveryImageAndPdfPageAndLongPicturesFlow) {
    const std::string dir = scratchDirectory("print-pages");
    const std::vector<std::uint8_t> row(16, 1);
    writeFile(dir + "/three.pbm", testing_support::pbmFile(16, 1, row) +
                                      testing_support::pbmFile(16, 1, row) + "\n" +
                                      testing_support::pbmFile(16, 1, row));
    writeFile(dir + "/four.pdf",
              testing_support::pdfFile(72, 72, {"0 g 0 0 9 9 re f", "", "", ""}));
    // 2500 rows at --scale 1 on pages of 11 in, 1980 rows: 82 whole passes of 24 rows go on
    // a page, so the second page holds rows 1968 on.
    std::vector<std::uint8_t> tall(16 * 2500, 0);
    tall[16 * 10] = tall[16 * 1990 + 3] = 1;
    writeFile(dir + "/tall.pbm", testing_support::pbmFile(16, 2500, tall));
    const struct {
        std::string arguments;
        int pages;
    } cases[] = {
        {"three.pbm", 3},
        {"four.pdf", 4},
        {"four.pdf --pages 2-3", 2},
        {"three.pbm four.pdf --pages 4,1", 5},
        {"- < three.pbm", 3},
        {"- < four.pdf", 4},
        {"tall.pbm --scale 1", 2},  // last: its dots are checked below
    };
    for (const auto& c : cases) {
        const auto run =
            testing_support::runPinprintIn(dir, "", "print " + c.arguments + " -o out.prn");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto printed = readBack(dir + "/out.prn", false, false);
        ASSERT_EQ(printed.error, "");
        EXPECT_EQ(printed.pages, c.pages) << c.arguments;
    }
    const auto printed = readBack(dir + "/out.prn", false, false);
    // The reader puts each page's top 100000 units below the one before.
    EXPECT_TRUE(printed.dots == (Dots{{0, 10, 0}, {3, 100000 + 1990 - 1968, 0}}));
}

// The extent of each page's dots: its lowest row and rightmost column.
std::vector<std::pair<int, int>> pageExtents(const Dots& dots) {
    std::vector<std::pair<int, int>> pages;
    for (const auto& [x, y, plane] : dots) {
        const std::size_t page = static_cast<std::size_t>(y / 100000);
        if (pages.size() <= page) pages.resize(page + 1, {-1, -1});
        pages[page].first = std::max(pages[page].first, x);
        pages[page].second = std::max(pages[page].second, y % 100000);
    }
    return pages;
}

TEST(PrintCommand, ScalingPrintsEachPageOnOneSheetUnlessToldNone) {
    const std::string dir = scratchDirectory("print-scaling");
    // Two A4 pages framed by a line along each edge: at 1440 dots wide they are 2037 rows
    // long, more than the 1968 (82 passes) of 11 in.
    const std::string frame =
        "0 g 0 0 595.28 1 re f 0 840.89 595.28 1 re f 0 0 1 841.89 re f 594.28 0 1 841.89 re f";
    writeFile(dir + "/a4.pdf", testing_support::pdfFile(595.28, 841.89, {frame, frame}));
    const int shrunkWidth = static_cast<int>(std::lround(595.28 * 1968 / 841.89));
    const struct {
        std::string options;
        int sheets;
        int width, height;  // of every sheet's dots but the ones a flow leaves
        std::string warning;
    } cases[] = {
        {"", 2, shrunkWidth, 1968, "shrunk to 94 % to fit the page length"},
        {"--scaling fit", 2, shrunkWidth, 1968, ""},
        {"--scaling fill", 2, 1440, 1968, ""},
        {"--scaling none", 4, 1440, 1968, "shrunk to 97 % to fit the printable width"},
    };
    for (const auto& c : cases) {
        const auto run =
            runPinprint("print " + dir + "/a4.pdf " + c.options + " -o " + dir + "/out.prn");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, c.warning.empty() ? ""
                                             : "pinprint: warning: " + dir +
                                                   "/a4.pdf: page 1: " + c.warning + "\n");
        const auto printed = readBack(dir + "/out.prn", false, false);
        ASSERT_EQ(printed.error, "");
        EXPECT_EQ(printed.pages, c.sheets) << c.options;
        const auto extents = pageExtents(printed.dots);
        ASSERT_EQ(extents.size(), std::size_t(c.sheets)) << c.options;
        // A page that fits shows its bottom edge on the sheet's last rows; filled, its
        // middle reaches the bottom and its top and bottom edges are cut off.
        const int step = c.sheets / 2;
        for (int sheet = 0; sheet < c.sheets; sheet += step) {
            EXPECT_EQ(extents[sheet].first + 1, c.width) << c.options << " sheet " << sheet;
            EXPECT_GE(extents[sheet].second + 1, c.height - 24) << c.options;
            EXPECT_LE(extents[sheet].second + 1, c.height) << c.options;
        }
        const bool cutOff = c.options == "--scaling fill";
        EXPECT_EQ(printed.dots.count({100, 0, 0}), cutOff ? 0u : 1u) << c.options;
    }

    // A picture three times as wide as tall, its left half black, filled: 4.1 times the
    // width, 5904 dots of which the middle 1440 print, from 2232 on; black up to 720.
    std::string pgm = "P5 300 100 255\n";
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 300; ++x) pgm += x < 150 ? '\0' : '\xFF';
    }
    writeFile(dir + "/wide.pgm", pgm);
    auto filled = runPinprint("print " + dir + "/wide.pgm --scaling fill --dither threshold -o " +
                              dir + "/out.prn");
    ASSERT_EQ(filled.exitCode, 0) << filled.err;
    const auto wide = readBack(dir + "/out.prn", false, false);
    EXPECT_EQ(extent(wide.dots), std::pair(720, 1968));
    EXPECT_EQ(wide.pages, 1);

    // With a page length the paper is that long: 297 mm holds A4 shrunk to the width.
    const auto run =
        runPinprint("print " + dir + "/a4.pdf --page-length 297mm -o " + dir + "/out.prn");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto printed = readBack(dir + "/out.prn", false, false);
    ASSERT_EQ(printed.error, "");
    // 297 mm is 2104.72 units: the second page starts 2105 down, and ends before 4209.
    EXPECT_EQ(printed.dots.count({100, 0, 0}), 1u);
    EXPECT_EQ(printed.dots.count({100, 2105, 0}), 1u);
    EXPECT_LT(std::get<1>(*printed.dots.rbegin()), 4209);
}

TEST(PrintCommand, ContinuousFormsDoNotDriftOverManyPages) {
    const std::string dir = scratchDirectory("print-page-length");
    // 300 labels, each one dot at the top left; 70 mm at 180 units an inch is 496.06 units.
    std::string labels;
    for (int i = 0; i < 300; ++i)
        labels += testing_support::pbmFile(8, 1, {1, 0, 0, 0, 0, 0, 0, 0});
    writeFile(dir + "/labels.pbm", labels);
    const auto run = runPinprint("print " + dir + "/labels.pbm --scale 1 --page-length 70mm -o " +
                                 dir + "/out.prn");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto printed = readBack(dir + "/out.prn", false, false);
    ASSERT_EQ(printed.error, "");
    EXPECT_EQ(printed.pages, 0) << "no form feeds";
    ASSERT_EQ(printed.dots.size(), 300u);
    int label = 0;
    for (const auto& [x, y, plane] : printed.dots) {
        EXPECT_EQ(y, std::lround(label * 70 / 25.4 * 180)) << "label " << label;
        ++label;
    }
}

// The shortest length a page may have is one pass (24/180 in on lq-180): each page then
// prints its pass and feeds nothing more.
TEST(PrintCommand, APageLengthOfOnePassPrintsPagesOfOnePass) {
    const std::string dir = scratchDirectory("print-page-length-one-pass");
    std::string labels;
    for (int i = 0; i < 3; ++i) labels += testing_support::pbmFile(8, 1, {1, 0, 0, 0, 0, 0, 0, 0});
    writeFile(dir + "/labels.pbm", labels);
    const auto run = runPinprint(
        "print " + dir + "/labels.pbm --scale 1 --page-length 3.387mm -o " + dir + "/out.prn");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto printed = readBack(dir + "/out.prn", false, false);
    ASSERT_EQ(printed.error, "");
    EXPECT_TRUE(printed.dots == (Dots{{0, 0, 0}, {0, 24, 0}, {0, 48, 0}}));
}

}  // namespace
