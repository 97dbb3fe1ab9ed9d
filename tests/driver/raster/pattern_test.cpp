// Pattern fills: the tiling rule in both directions, pad bits, the three row loops, ink, and
// wide fills, for the module's path and for both fill kernels.
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

#include "tests/driver/raster/fill_paths.hpp"

namespace {

using raster_test::FillCall;
using raster_test::FillPath;
using raster_test::modelFill;
using raster_test::runFill;
using testing_support::FillPattern;
using Bytes = std::vector<std::uint8_t>;

// The parameter picks the route a fill takes, so each TEST_P below runs once for each path named
// in the instantiation at the end of the file.
class RasterPattern : public testing::TestWithParam<FillPath> {};

// A pattern of one row with only column `column` set, and every pad bit set too.
FillPattern oneColumn(std::uint16_t width, std::uint16_t column, std::uint16_t startBit) {
    // One row is enough here, so bits holds just that row, and its last byte is the one with the
    // pad bits.
    FillPattern p(width, 1, 0, startBit);
    p.bits[column / 8] = static_cast<std::uint8_t>(0x80u >> (column % 8));
    // Width 10 leaves 10 % 8 = 2 used bits in the last byte, so 0xFF >> 2 = 0x3F sets the six pad
    // bits. A width that is a multiple of 8 has no pad; it shifts by 8 to add nothing, where a
    // shift by 0 would set the whole last byte.
    p.bits.back() |= static_cast<std::uint8_t>(0xFFu >> (width % 8 == 0 ? 8 : width % 8));
    return p;
}

// For each dot k of a fill row, the pattern column shown there (-1 none, -2 several).
std::vector<int> columnsShown(FillPath path, std::uint16_t width, std::uint16_t startBit,
                              std::uint16_t x, std::uint16_t w) {
    // Ten bytes hold 80 dots, and x + w must stay within them: a dot of the fill beyond the row
    // would be reported as -1. The widest case below ends at 1 + 70 = 71.
    constexpr std::uint16_t kRowBytes = 10;
    std::vector<int> shown(w, -1);
    for (std::uint16_t column = 0; column < width; ++column) {
        // Each column gets its own fill with ink 1 on a cleared row, so every dot found set
        // afterwards was put there by that column, or by a pad bit that leaked.
        const Bytes row = runFill(path, kRowBytes, 1, Bytes(kRowBytes, 0),
                                  oneColumn(width, column, startBit), {x, 0, w, 1, 1});
        for (std::uint32_t dot = 0; dot < kRowBytes * 8u; ++dot) {
            if (!((row[dot / 8] >> (7 - dot % 8)) & 1)) continue;
            // The one-element result cannot equal an expected list, as no column is -3, so a stray
            // dot fails the comparison at once.
            if (dot < x || dot >= x + w) return {-3};  // a dot outside the fill
            int& seen = shown[dot - x];
            // The first column to light a dot is recorded; a second one turns the entry into -2,
            // and it stays -2 for any further column.
            seen = seen == -1 ? column : -2;
        }
    }
    return shown;
}

// For each fill row j, the pattern row shown there.
std::vector<int> rowsShown(FillPath path, std::uint16_t height, std::uint16_t startRow,
                           std::uint16_t h) {
    std::vector<int> shown(h, -1);
    for (std::uint16_t r = 0; r < height; ++r) {
        // A pattern 8 dots wide has one byte per row, and the fill covers one-byte buffer rows, so
        // byte j of the result is the whole of fill row j.
        FillPattern p(8, height, startRow);
        p.bits[r] = 0xFF;
        const Bytes rows = runFill(path, 1, h, Bytes(h, 0), p, {0, 0, 8, h, 1});
        for (std::uint16_t j = 0; j < h; ++j) {
            // Only a complete 0xFF counts as the row being shown; a partly drawn row leaves the
            // entry at -1 and fails the test.
            if (rows[j] == 0xFF) shown[j] = shown[j] == -1 ? r : -2;
        }
    }
    return shown;
}

// The modulus also brings a startBit past the width into range: width 5 with startBit 12 begins at
// column 2 and goes on 3, 4, 0, 1. The sum is taken in int, so it does not wrap at 16 bits.
std::vector<int> ruleColumns(std::uint16_t width, std::uint16_t startBit, std::uint16_t w) {
    std::vector<int> columns(w);
    for (std::uint16_t k = 0; k < w; ++k) columns[k] = (startBit + k) % width;
    return columns;
}

TEST_P(RasterPattern, EveryRowStartsAtStartBitAndWrapsToColumnZero) {
    // The expected columns are written out by hand, so this check does not lean on ruleColumns as
    // the table below does.
    EXPECT_EQ(columnsShown(GetParam(), 10, 7, 5, 12),
              (std::vector<int>{7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    struct Case {
        std::uint16_t width, startBit, x, w;
    };
    const Case cases[] = {
        {16, 0, 0, 32}, {10, 0, 3, 25},  {8, 7, 7, 1},  // one-byte loop at x AND 7 = 7
        {8, 3, 7, 9},   {8, 5, 7, 10},                  // two-byte and wide loops there
        {9, 8, 7, 17},  {13, 12, 6, 40}, {64, 61, 1, 70}, {3, 1, 2, 20},  // narrow patterns
        {1, 0, 4, 9},   {7, 6, 7, 16},   {5, 12, 0, 11},                  // startBit past the width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " startBit " << c.startBit
                                        << " at " << c.x << " w " << c.w);
        EXPECT_EQ(columnsShown(GetParam(), c.width, c.startBit, c.x, c.w),
                  ruleColumns(c.width, c.startBit, c.w));
    }
}

TEST_P(RasterPattern, RowsRunThroughThePatternFromStartRow) {
    EXPECT_EQ(rowsShown(GetParam(), 2, 0, 4), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(rowsShown(GetParam(), 3, 2, 7), (std::vector<int>{2, 0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(rowsShown(GetParam(), 1, 0, 3), (std::vector<int>{0, 0, 0}));
    // Start row 9 lies past the height of 4 and is reduced to 9 % 4 = 1.
    EXPECT_EQ(rowsShown(GetParam(), 4, 9, 5), (std::vector<int>{1, 2, 3, 0, 1}));
}

TEST_P(RasterPattern, PadBitsNeverReachTheBuffer) {
    std::mt19937 random(10);
    FillPattern clean(10, 3, 1, 4);
    for (auto& byte : clean.bits) byte = static_cast<std::uint8_t>(random());
    // Ten columns take two bytes per row, and columns 8 and 9 are the top two bits of the second
    // one. Masking with 0xC0 keeps those and clears the six pad bits.
    for (int row = 0; row < 3; ++row) clean.bits[2 * row + 1] &= 0xC0;
    FillPattern dirty = clean;
    for (int row = 0; row < 3; ++row) dirty.bits[2 * row + 1] |= 0x2B;
    FillPattern padOnly = dirty;
    // With columns 0 to 9 cleared and the pad bits kept, this pattern has nothing to draw, so the
    // buffer must come back unchanged.
    for (int row = 0; row < 3; ++row) padOnly.bits[2 * row + 1] &= 0x3F, padOnly.bits[2 * row] = 0;

    const Bytes background(6 * 5, 0);
    for (const FillCall call : {FillCall{5, 0, 31, 5, 1}, FillCall{0, 1, 48, 4, 1}}) {
        // The model gets the pattern without pad bits, so the expected image does not depend on
        // how the model treats them.
        const Bytes want = modelFill(6, 5, background, clean, call);
        EXPECT_EQ(runFill(GetParam(), 6, 5, background, dirty, call), want);
        EXPECT_EQ(runFill(GetParam(), 6, 5, background, padOnly, call), background);
    }
}

// Under the pattern's 1 bits the ink sets or clears; under its 0 bits every dot keeps its
// value. Covers the three row loops, each on either side of its boundary.
TEST_P(RasterPattern, InkDecidesOnlyUnderOneBits) {
    std::mt19937 random(5);
    FillPattern p(12, 3, 1, 5);
    for (auto& byte : p.bits) byte = static_cast<std::uint8_t>(random());
    Bytes background(5 * 4);
    for (auto& byte : background) byte = static_cast<std::uint8_t>(random());
    for (std::uint16_t ink : {0, 1, 2}) {
        for (const std::uint16_t x : {0, 3, 7, 15}) {
            // From x = 7, widths 1, 2, 9 and 10 end at bits 8, 9, 16 and 17, touching one, two,
            // two and three bytes. The furthest fill, 15 + 25 = 40, ends exactly at the end of the
            // five-byte row.
            for (const std::uint16_t w : {1, 2, 8, 9, 10, 16, 17, 25}) {
                const FillCall call{x, 1, w, 3, ink};
                EXPECT_EQ(runFill(GetParam(), 5, 4, background, p, call),
                          modelFill(5, 4, background, p, call))
                    << "ink " << ink << " x " << x << " w " << w;
            }
        }
    }
}

TEST_P(RasterPattern, EmptyFillsAndPatternsDrawNothing) {
    const Bytes background(4 * 3, 0x00);
    // Every pattern bit is 1 and the background is 0, so a single dot drawn by mistake would show.
    FillPattern p(8, 2, 0, 0, {0xFF, 0xFF});
    EXPECT_EQ(runFill(GetParam(), 4, 3, background, p, {0, 0, 0, 2, 1}), background);
    EXPECT_EQ(runFill(GetParam(), 4, 3, background, p, {0, 0, 9, 0, 1}), background);
    // Dot 32 is the first one past a four-byte row, so the whole fill lies outside it.
    EXPECT_EQ(runFill(GetParam(), 4, 3, background, p, {32, 0, 9, 2, 1}), background);
    // A zero width, like the zero height below, leaves the tiling rule no column or row to take a
    // remainder by.
    EXPECT_EQ(runFill(GetParam(), 4, 3, background, FillPattern(0, 2), {0, 0, 9, 2, 1}),
              background);
    EXPECT_EQ(runFill(GetParam(), 4, 3, background, FillPattern(8, 0), {0, 0, 9, 2, 1}),
              background);
}

// Fill and pattern widths from 32,768 dots on overflow signed 16-bit counts.
TEST_P(RasterPattern, FillsUpToTheWidestRowFollowTheRule) {
    std::mt19937 random(65535);
    for (const std::uint16_t width : {40000, 65535, 33001}) {
        // Starting three columns before the end makes the pattern wrap after three dots, so the
        // long run that follows begins at column 0.
        FillPattern p(width, width == 65535 ? 1 : 2, 1, static_cast<std::uint16_t>(width - 3));
        for (auto& byte : p.bits) byte = static_cast<std::uint8_t>(random());
        const Bytes background(8192 * 3, 0x00);
        // The fill ends at 3 + 65533 = 65536, the last dot of an 8192-byte row, and a sum that no
        // longer fits 16 bits.
        const FillCall call{3, 0, 65533, 3, 1};
        EXPECT_EQ(runFill(GetParam(), 8192, 3, background, p, call),
                  modelFill(8192, 3, background, p, call))
            << "width " << width;
    }
}

TEST_P(RasterPattern, RandomFillsMatchTheDotModel) {
    std::mt19937 random(1234);
    // Returns 0 to below - 1, so below must not be zero; sizes that must not be empty add 1 to the
    // result.
    auto pick = [&](std::uint32_t below) { return static_cast<std::uint16_t>(random() % below); };
    for (int trial = 0; trial < 400; ++trial) {
        const std::uint16_t rowBytes = 1 + pick(9);
        const std::uint16_t rows = 1 + pick(6);
        const auto width = static_cast<std::uint16_t>(1 + pick(trial % 4 == 0 ? 7 : 40));
        const auto height = static_cast<std::uint16_t>(1 + pick(5));
        // One trial in eight may start past the pattern's last row, and another may start past its
        // last column.
        FillPattern p(width, height, pick(trial % 8 == 0 ? 40 : height),
                      pick(trial % 8 == 1 ? 200 : width));
        for (auto& byte : p.bits) byte = static_cast<std::uint8_t>(random());
        Bytes background(rowBytes * rows);
        for (auto& byte : background) byte = static_cast<std::uint8_t>(random());
        const std::uint16_t inks[] = {0, 1, 4, 0x8000};
        // Positions and sizes may be zero or run past the buffer on the right and at the bottom,
        // so clipping is compared too. The module path draws with inks 0 and 1 only; the others
        // also take 4 and 0x8000.
        const FillCall call{pick(rowBytes * 8 + 4), pick(rows), pick(rowBytes * 8 + 8),
                            pick(rows + 3), inks[pick(GetParam() == FillPath::module ? 2 : 4)]};
        ASSERT_EQ(runFill(GetParam(), rowBytes, rows, background, p, call),
                  modelFill(rowBytes, rows, background, p, call))
            << "trial " << trial << ": pattern " << p.width << "x" << p.height << " from row "
            << p.startRow << " bit " << p.startBit << "; fill " << call.x << "," << call.y << " "
            << call.w << "x" << call.h << " ink " << call.ink << " on " << rowBytes << "x" << rows;
    }
}

// The generator puts the path's name into each test name; gtest needs these names to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Paths, RasterPattern,
                         testing::Values(FillPath::module, FillPath::fetchPut, FillPath::streamed),
                         [](const auto& info) { return raster_test::pathName(info.param); });

}  // namespace
