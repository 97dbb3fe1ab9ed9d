// The wide-carriage profiles print what their narrow profiles print, with a 13.6 in line:
// the same stream for a page both hold, 136 columns of text at 10 cpi, and pictures across
// the whole line.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <sstream>
#include <string>

#include "tests/support/cli_runner.hpp"
#include "tests/support/escp_graphics_reader.hpp"

namespace {

using testing_support::runPinprint;

// A narrow profile and its wide counterpart. The fraction is numerator and denominator, as
// readGraphics takes them: with {1, 3}, three units of feed move the paper by one raster row.
struct Pair {
    const char* narrow;
    const char* wide;
    int feedRows[2];  // raster rows an ESC J unit, as a fraction
};
constexpr Pair kPairs[] = {
    {"fx-120", "fx-120-wide", {1, 3}},
    {"fx-240", "fx-240-wide", {1, 3}},
    {"lq-180", "lq-180-wide", {1, 1}},
    {"lq-360-2pass", "lq-360-2pass-wide", {1, 1}},
};

// The folder is created on the first call and shared by later ones, so the same name gives the
// same path again.
std::string scratch(const std::string& name) {
    static const std::string folder = testing_support::scratchDirectory("wide-carriage");
    return folder + "/" + name;
}

// A grey picture `width` x 40 pixels: a frame, and a diagonal from corner to corner.
std::string framePicture(int width) {
    // The header of a binary PGM: width, height and the largest grey value. One byte a pixel
    // follows, row by row.
    std::string pgm = "P5\n" + std::to_string(width) + " 40\n255\n";
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < width; ++x) {
            // Whole-number division spreads the diagonal over the 40 rows: at 200 pixels wide, x
            // from 0 to 4 falls on row 0 and x = 199 on row 39. The frame puts ink in the last
            // column, which the whole-line test below relies on.
            const bool ink = x < 2 || x >= width - 2 || y < 2 || y >= 38 || x * 40 / width == y;
            pgm += static_cast<char>(ink ? 0 : 255);
        }
    }
    const std::string path = scratch("frame-" + std::to_string(width) + ".pgm");
    testing_support::writeFile(path, pgm);
    return path;
}

std::string run(const std::string& arguments) {
    // The added option sends the printer stream to standard output, where it is captured.
    // Arguments may therefore end in the profile's name.
    const auto result = runPinprint(arguments + " -o -");
    EXPECT_EQ(result.exitCode, 0) << arguments << ": " << result.err;
    return result.out;
}

TEST(WideCarriage, APageBothCarriagesHoldIsTheSameStream) {
    // At 100 dpi these 200 pixels are 2 inches wide, well within either carriage.
    const std::string picture = framePicture(200);
    const std::string text = scratch("short.txt");
    // The string is split after \x9F because the hex escape would otherwise take in the e that
    // follows. The text also has a tab and a form feed, so that a second page is compared too.
    testing_support::writeFile(text,
                               "Gr\xC3\xBC\xC3\x9F"
                               "e,\nshort lines\tand a tab\n\fpage 2\n");
    const auto same = [](const std::string& arguments, const char* narrow, const char* wide) {
        const std::string a = run(arguments + narrow), b = run(arguments + wide);
        // Two empty streams would be equal, so at least one must have something in it.
        EXPECT_FALSE(a.empty());
        // Compared inside EXPECT_TRUE, so a failure names the two profiles and does not print two
        // binary streams.
        EXPECT_TRUE(a == b) << arguments << wide << " differs from " << narrow;
    };
    for (const Pair& pair : kPairs) {
        same("print " + picture + " --dpi 100 --profile ", pair.narrow, pair.wide);
        same("text " + text + " --profile ", pair.narrow, pair.wide);
    }
    same("draw examples/hello.draw --profile ", "lq-180", "lq-180-wide");
    same("draw examples/hello.draw --profile ", "fx-120", "fx-120-wide");
}

TEST(WideCarriage, ALineHolds136ColumnsAt10Cpi) {
    std::string digits;
    // Each column holds the last digit of its number, counted from 1: column 136 is a 6 and column
    // 137 a 7. There is no blank, so the line has to be broken inside a word.
    for (int i = 0; i < 137; ++i) digits += static_cast<char>('0' + (i + 1) % 10);
    const std::string fits = scratch("136.txt"), over = scratch("137.txt");
    testing_support::writeFile(fits, digits.substr(0, 136) + "\n");
    testing_support::writeFile(over, digits + "\n");
    for (const Pair& pair : kPairs) {
        SCOPED_TRACE(pair.wide);
        const std::string text = " --fixed-pitch --profile ";
        // The carriage return right after the last digit shows that the line was not broken
        // earlier.
        EXPECT_NE(run("text " + fits + text + pair.wide).find(digits.substr(0, 136) + "\r"),
                  std::string::npos);
        const std::string wrapped = run("text " + over + text + pair.wide);
        EXPECT_NE(wrapped.find(digits.substr(0, 136) + "\r"), std::string::npos) << "one word";
        // The full line ends in 6, so a 7 ahead of a carriage return is the column that was
        // carried over.
        EXPECT_NE(wrapped.find("7\r"), std::string::npos)
            << "the 137th column on a line of its own";
        EXPECT_NE(run("text " + fits + text + pair.narrow).find(digits.substr(0, 80) + "\r"),
                  std::string::npos)
            << "80 columns on the narrow carriage";
    }
}

TEST(WideCarriage, APictureOfTheWholeLinePrintsToItsLastColumn) {
    for (const Pair& pair : kPairs) {
        SCOPED_TRACE(pair.wide);
        const auto shown = runPinprint(std::string("profiles show ") + pair.wide + " --json");
        const auto at = shown.out.find("\"width\" : ");
        ASSERT_NE(at, std::string::npos) << shown.out;
        // Ten is the length of the text searched for, so the number starts right behind it.
        const int width = std::stoi(shown.out.substr(at + 10));
        const auto dpi = shown.out.find("\"resolution\" : [");
        // The first number after the bracket is the resolution across.
        const int xDpi = std::stoi(shown.out.substr(shown.out.find_first_of("0123456789", dpi)));
        // Multiplied out to stay in whole numbers: at 180 dpi, 13.6 inches are 2,448 dots, and
        // both sides are 24,480.
        EXPECT_EQ(width * 10, xDpi * 136) << "13.6 in";

        // The picture at the printer's own resolution, one pixel a dot across.
        const std::string stream =
            run("print " + framePicture(width) + " --scale 1 --profile " + pair.wide);
        const auto printed = testing_support::readGraphics(
            std::span(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()),
            pair.feedRows[0], pair.feedRows[1], false);
        ASSERT_EQ(printed.error, "");
        int right = -1;
        // Starts at -1, so a stream without dots cannot pass for one that reaches the last column.
        for (const auto& [x, y, plane] : printed.dots) right = std::max(right, x);
        EXPECT_EQ(right, width - 1);
    }
}

}  // namespace

// The longest stems are the wide ones: pinprint profiles still lines the names up.
TEST(WideCarriage, TheProfilesListLinesUpPastTheLongestStem) {
    const auto listed = runPinprint("profiles");
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    std::istringstream lines(listed.out);
    std::set<std::size_t> columns;
    for (std::string line; std::getline(lines, line);) {
        // A set keeps equal columns once, so a list that lines up leaves a single entry. A line
        // without the word adds npos and fails the comparison.
        columns.insert(line.find("Generic"));
    }
    // The column is the length of the longest stem, 17 characters, plus one blank: 18.
    EXPECT_EQ(columns, std::set<std::size_t>{std::string("lq-360-2pass-wide ").size()});
}
