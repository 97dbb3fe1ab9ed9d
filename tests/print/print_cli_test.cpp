// pinprint print as users run it, the stream read back into dots: bilevel pictures keep
// their own dots, pure colours land in their planes, pictures are placed on non-square
// dots, files of several pictures give a page each, long pictures flow onto more pages, and
// continuous forms end each page exactly where its length says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

}  // namespace
