// convertPass through the real host: column bytes, the count it returns and stores in the
// pass header, and the colour byte.
#include "driver/output/convert_pass.hpp"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "driver/base/module_state.hpp"
#include "tests/driver/output/output_rig.hpp"
#include "tests/support/harness/module_internals.hpp"

namespace internals = testing_support::internals;

namespace {

using output_test::Bytes;
using output_test::Geometry;
using output_test::OutputRig;
using Dot = std::pair<std::uint16_t, std::uint16_t>;  // row, x

std::uint16_t storedCount() {
    const std::uint8_t* header = internals::passHeader().bytes;
    return static_cast<std::uint16_t>(header[internals::countFieldPos()] |
                                      header[internals::countFieldPos() + 1] << 8);
}

std::uint16_t convertFirstPass(OutputRig& rig) {
    return driver::convertPass(internals::planeBuffer(0), rig.passBytes);
}

TEST(ConvertPass, ColumnBytesCountAndResult) {
    const struct {
        std::uint16_t pins, rowBytes;
        std::vector<Dot> dots;
        std::map<std::uint16_t, std::uint8_t> columnBytes;  // the non-zero ones
        std::uint16_t result, count;
    } cases[] = {
        // 24 pins, 16 columns of 3 bytes, length 48.
        {24, 2, {{0, 0}}, {{0, 0x80}}, 3, 1},
        {24, 2, {{7, 0}}, {{0, 0x01}}, 3, 1},
        {24, 2, {{8, 0}}, {{1, 0x80}}, 3, 1},
        {24, 2, {{0, 1}}, {{3, 0x80}}, 6, 2},
        {24, 2, {{16, 1}}, {{5, 0x80}}, 9, 3},  // whole already: one more blank column
        {24, 2, {{23, 15}}, {{47, 0x01}}, 48, 16},
        {24, 2, {}, {}, 3, 1},
        {24,
         2,
         {{0, 0}, {9, 0}, {23, 0}, {3, 5}},
         {{0, 0x80}, {1, 0x40}, {2, 0x01}, {15, 0x10}},
         18,
         6},
        // 8 pins, one column byte each, length 8: no rounding.
        {8, 1, {{0, 4}}, {{4, 0x80}}, 6, 6},
        {8, 1, {{0, 7}}, {{7, 0x80}}, 8, 8},
        {8, 1, {}, {}, 0, 0},
        // 72 columns: the last dots of the first 64-column chunk.
        {8, 9, {{0, 63}}, {{63, 0x80}}, 64, 64},
        {8, 9, {{0, 62}}, {{62, 0x80}}, 64, 64},
        // 9 pins: row 8 is never converted.
        {9, 2, {{8, 0}, {8, 15}}, {}, 0, 0},
        {9, 2, {{7, 3}, {8, 15}}, {{3, 0x01}}, 4, 4},
        // 25 pins, one-byte rows: 8 columns in 24 of the 25 bytes. The whole count 24 does
        // not grow past the pass into bytes that were never cleared.
        {25, 1, {{8, 7}}, {{22, 0x80}}, 24, 8},
        {25, 1, {{24, 3}}, {}, 3, 1},
    };
    for (const auto& c : cases) {
        OutputRig rig(Geometry{.pins = c.pins, .rowBytes = c.rowBytes});
        for (auto [row, x] : c.dots) rig.setDot(0, 0, row, x);
        // Stale bytes from an earlier pass must not survive the clear.
        std::fill_n(rig.mh.host.resolveHandle(internals::columnBuffer(), rig.passBytes),
                    rig.passBytes, 0xEE);
        SCOPED_TRACE(testing::Message() << "pins " << c.pins << ", first dot row "
                                        << (c.dots.empty() ? -1 : c.dots[0].first));
        EXPECT_EQ(convertFirstPass(rig), c.result);
        EXPECT_EQ(storedCount(), c.count);
        Bytes expected(rig.passBytes);
        for (auto [at, value] : c.columnBytes) expected[at] = value;
        EXPECT_EQ(rig.columns(rig.passBytes), expected);
    }
}

TEST(ConvertPass, CountIsStoredLowByteFirstAndNothingElseInTheHeaderChanges) {
    OutputRig rig(Geometry{.pins = 8, .rowBytes = 38});  // 304 columns
    rig.setDot(0, 0, 0, 299);
    EXPECT_EQ(convertFirstPass(rig), 300);
    EXPECT_EQ(
        output_test::sent(Bytes(internals::passHeader().bytes, internals::passHeader().bytes + 10)),
        (Bytes{0x1B, 0x2A, 0x27, 0x2C, 0x01}));
}

TEST(ConvertPass, ColourByteOnlyInColourPrinting) {
    // CR ESC r c ESC * 39 nL nH: the colour byte is the fourth command byte.
    const Bytes colourHeader = {9, 0x0D, 0x1B, 0x72, 0x06, 0x1B, 0x2A, 0x27, 0x00, 0x00};
    const struct {
        std::uint16_t printOptions;
        std::uint8_t plane;
        std::uint8_t colourByte;
    } cases[] = {{1, 0, 0x04}, {1, 1, 0x01}, {1, 2, 0x02},
                 {1, 3, 0x00}, {0, 2, 0x06}, {2, 2, 0x06}};
    for (const auto& c : cases) {
        OutputRig rig(Geometry{.pins = 24, .rowBytes = 2, .planes = 4});
        output_test::storeCommand(internals::passHeader().bytes, colourHeader);
        internals::countFieldPos() = 8;
        rig.mh.host.setColourPrinting(c.printOptions);
        internals::planeIndex() = c.plane;
        rig.setDot(c.plane, 0, 0, 0);
        driver::convertPass(internals::planeBuffer(c.plane), rig.passBytes);
        Bytes expected = colourHeader;
        expected[4] = c.colourByte;
        expected[8] = 1;
        EXPECT_EQ(Bytes(internals::passHeader().bytes, internals::passHeader().bytes + 10),
                  expected)
            << "options " << c.printOptions << " plane " << c.plane;
    }
}

TEST(ConvertPass, CountFieldOutsideTheCommandBytesIsNotWritten) {
    const struct {
        std::uint16_t countFieldPos;
        Bytes header;  // all ten stored bytes after converting a pass of 300 columns
    } cases[] = {
        {8, {9, 1, 2, 3, 4, 5, 6, 7, 0x2C, 0x01}},
        {9, {9, 1, 2, 3, 4, 5, 6, 7, 8, 0x2C}},  // the high byte would lie past the header
        {0, {9, 0x01, 2, 3, 4, 5, 6, 7, 8, 9}},  // the length byte is not a count byte
        {200, {9, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const auto& c : cases) {
        OutputRig rig(Geometry{.pins = 8, .rowBytes = 38});
        output_test::storeCommand(internals::passHeader().bytes, {9, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        const driver::CountedCommand setupBefore = internals::setupCommand();
        internals::countFieldPos() = c.countFieldPos;
        rig.setDot(0, 0, 0, 299);
        EXPECT_EQ(convertFirstPass(rig), 300);
        EXPECT_EQ(Bytes(internals::passHeader().bytes, internals::passHeader().bytes + 10),
                  c.header)
            << "countFieldPos " << c.countFieldPos;
        EXPECT_EQ(Bytes(setupBefore.bytes, setupBefore.bytes + 10),
                  Bytes(internals::setupCommand().bytes, internals::setupCommand().bytes + 10));
    }
}

TEST(ConvertPass, FewerThanEightPinsGiveNoColumns) {
    OutputRig rig(Geometry{.pins = 4, .rowBytes = 2});
    rig.setDot(0, 0, 0, 0);
    EXPECT_EQ(convertFirstPass(rig), 0);
    EXPECT_EQ(storedCount(), 0);
    EXPECT_EQ(rig.columns(rig.passBytes), Bytes(rig.passBytes));
}

}  // namespace
