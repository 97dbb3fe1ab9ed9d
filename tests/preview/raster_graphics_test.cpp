// ESC/P2 raster graphics: ESC . bands, plain and run-length encoded, and how ESC ( v moves
// between them in a stream that sets no unit, as CUPS's rastertoepson sends them.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/preview/stream_bytes.hpp"

namespace {

using namespace preview_test;

constexpr int ESC = 0x1B;

// A small bitmap, 20 dots wide and 6 rows, with something in every row.
std::vector<std::vector<bool>> bitmap() {
    std::vector<std::vector<bool>> rows(6, std::vector<bool>(20, false));
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 20; ++x) rows[y][x] = (x * 7 + y * 3) % 5 == 0 || x == 19;
    }
    return rows;
}

Bytes packRow(const std::vector<bool>& row) {
    Bytes bytes((row.size() + 7) / 8, 0);
    for (std::size_t x = 0; x < row.size(); ++x) {
        if (row[x]) bytes[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    return bytes;
}

// The bitmap's dots at `scale` rows of the grid a bitmap row, shifted by `dx`.
std::vector<Dot> expectedDots(int rowScale = 1, std::uint32_t dx = 0) {
    std::vector<Dot> dots;
    const auto rows = bitmap();
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            if (rows[y][x])
                dots.push_back(
                    {static_cast<std::uint32_t>(x) + dx, static_cast<std::uint32_t>(y * rowScale)});
        }
    }
    return dots;
}

TEST(RasterGraphics, OneBandPlainOrRunLengthGivesTheSameDots) {
    Bytes plain = bytes({ESC, '.', 0, 20, 20, 6, 20, 0});
    for (const auto& row : bitmap()) plain = plain + packRow(row);
    // The same band run-length encoded: each row's three bytes as one literal run.
    Bytes runs = bytes({ESC, '.', 1, 20, 20, 6, 20, 0});
    for (const auto& row : bitmap()) {
        const Bytes packed = packRow(row);
        runs = runs + bytes({2}) + packed;
    }
    const auto options = gridOptions(180, 180, 24);
    EXPECT_EQ(describe(dotsOf(render(plain, options).pages.at(0))), describe(expectedDots()));
    EXPECT_EQ(describe(dotsOf(render(runs, options).pages.at(0))), describe(expectedDots()));
}

TEST(RasterGraphics, RunCountersRepeatAndTheHeadMovesPastTheRow) {
    // Band A, one row of 1040 dots: counter 0x00 is one literal byte, 0x80 repeats the next
    // byte 129 times. Band B, two rows of 24 dots: 0xFE repeats 3 times, 0xFD 4 times, one
    // byte more than the band holds. Dots are 1/180 inch apart (two columns of the 360 x 180
    // grid) and rows 1/360 inch (row 1 lands on grid row 0.5, rounded to 1).
    const Bytes stream = bytes({ESC, '.', 1, 10, 20, 1, 0x10, 0x04, 0x00, 0x80, 0x80, 0x01}) +
                         bytes({ESC, '.', 1, 10, 20, 2, 24, 0, 0xFE, 0xF0, 0xFD, 0x0F}) + topDot();
    const auto rendering = render(stream, gridOptions(360, 180, 24));
    std::vector<Dot> expected = {{0, 0}};
    for (std::uint32_t i = 0; i < 129; ++i) expected.push_back({2 * (8 + 8 * i + 7), 0});
    const std::uint32_t bandB = 2 * 1040;
    for (std::uint32_t d = 0; d < 24; ++d) {
        expected.push_back({bandB + 2 * d, (d / 4) % 2 == 0 ? 0u : 1u});
    }
    expected.push_back({bandB + 2 * 24, 0});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(describe(dotsOf(rendering.pages.at(0))), describe(expected));
    EXPECT_EQ(rendering.warnings,
              std::vector<std::string>{"byte 12: ESC . run-length data runs past the end of its "
                                       "band; the excess is dropped"});
}

// rastertoepson's way: one row at a time (m = 1), ESC ( v 1 between rows, no ESC ( U.
Bytes rowByRow(bool setUnit) {
    Bytes stream = bytes({ESC, '@', ESC, '(', 'G', 1, 0, 1});
    if (setUnit) stream = stream + bytes({ESC, '(', 'U', 1, 0, 20});
    for (const auto& row : bitmap()) {
        stream = stream + bytes({ESC, '.', 0, 20, 20, 1, 20, 0}) + packRow(row) +
                 bytes({0x0D, ESC, '(', 'v', 2, 0, 1, 0});
    }
    return stream;
}

TEST(RasterGraphics, ESCvWithoutAUnitCountsRowsOfTheLastBandAndSaysSo) {
    auto options = gridOptions(180, 180, 24);
    const auto rows = render(rowByRow(false), options);
    EXPECT_EQ(describe(dotsOf(rows.pages.at(0))), describe(expectedDots()));
    ASSERT_EQ(rows.warnings.size(), 1u);
    EXPECT_NE(rows.warnings[0].find("ESC ( v counted in rows of the last ESC . band (180 an inch)"),
              std::string::npos)
        << rows.warnings[0];

    // An ESC/P2 printer's own rule: 1/360 inch, and the page comes out squeezed.
    options.strictRelativeFeed = true;
    const auto strict = render(rowByRow(false), options);
    EXPECT_EQ(strict.warnings, std::vector<std::string>{});
    const auto squeezed = dotsOf(strict.pages.at(0));
    EXPECT_EQ(squeezed.back().y, 3u) << "row 5 at 5/360 inch: grid row 2.5, rounded to 3";

    // A stream that sets the unit is read in it, without a word.
    const auto withUnit = render(rowByRow(true), gridOptions(180, 180, 24));
    EXPECT_EQ(withUnit.warnings, std::vector<std::string>{});
    EXPECT_EQ(describe(dotsOf(withUnit.pages.at(0))), describe(expectedDots()));
}

TEST(RasterGraphics, BandsCutShortOrOfUnknownCompressionShowWhatCameBefore) {
    // Two rows of a band of three, then the stream ends.
    const Bytes cut = bytes({ESC, '.', 0, 20, 20, 3, 8, 0, 0x80, 0x40});
    const auto rendering = preview::renderAll(cut, gridOptions(180, 180, 24));
    EXPECT_EQ(describe(dotsOf(rendering.pages.at(0))), describe({{0, 0}, {1, 1}}));
    EXPECT_EQ(rendering.warnings.size(), 1u);

    const Bytes tiff = topDot() + bytes({ESC, '.', 2, 20, 20, 1, 8, 0, 0x80}) + topDot();
    const auto stopped = preview::renderAll(tiff, gridOptions(180, 180, 24));
    EXPECT_EQ(describe(dotsOf(stopped.pages.at(0))), describe({{0, 0}}));
    EXPECT_EQ(stopped.warnings,
              std::vector<std::string>{"byte 8: ESC . with compression 2 is not understood (only "
                                       "0 and 1 are); the picture shows what came before it"});
}

}  // namespace
