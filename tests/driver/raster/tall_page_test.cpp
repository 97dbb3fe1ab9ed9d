// A page prints the same whatever its strip size, also where 16-bit row arithmetic turns
// over: fills beginning at page row 32,768 or later, and a last strip reaching past 65,535.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/harness/dot_model.hpp"
#include "tests/support/harness/raster_host.hpp"

namespace {

using testing_support::compareStrip;
using testing_support::FillPattern;
using testing_support::ModelPage;
using testing_support::RasterHost;

const std::uint16_t kStripSizes[] = {7, 24, 48, 100, 1000};
const FillPattern kStripes(8, 3, 1, 2, {0xF0, 0x3C, 0x81});

// Draws `draw` into strip `strip` of both the module's buffers and the model, and compares.
template <class Draw>
void expectStrip(std::uint16_t rowsPerStrip, std::uint16_t strip, Draw draw) {
    SCOPED_TRACE(testing::Message() << "strip " << strip << " of " << rowsPerStrip << " rows");
    RasterHost raster(2, rowsPerStrip, 1);
    ModelPage model(2, rowsPerStrip, strip + 1u, 1);
    raster.setStrip(strip);
    draw(raster, model, raster.place(kStripes));
    EXPECT_EQ(compareStrip(model, raster, strip), "");
}

TEST(RasterTallPage, FillsFromRow32768DrawInTheStripHoldingTheirFirstRow) {
    for (const std::uint16_t rowsPerStrip : kStripSizes) {
        for (const std::uint32_t row : {32767u, 32768u}) {
            const auto strip = static_cast<std::uint16_t>(row / rowsPerStrip);
            const std::uint32_t top = std::uint32_t{strip} * rowsPerStrip;
            const std::uint32_t bottom = top + rowsPerStrip - 1;
            expectStrip(rowsPerStrip, strip, [&](RasterHost& r, ModelPage& m, platform::Addr p) {
                std::uint16_t x = 0;
                for (const std::uint32_t y : {top, 32767u, 32768u, 32769u, bottom}) {
                    if (y < top || y > bottom) continue;
                    const auto fillRow = static_cast<std::uint16_t>(y);
                    r.drawPattern(x, fillRow, 3, rowsPerStrip, p, 1);
                    m.pattern(x, fillRow, 3, rowsPerStrip, kStripes, 1);
                    x = static_cast<std::uint16_t>(x + 3);
                }
            });
        }
    }
}

TEST(RasterTallPage, LastStripPastRow65535KeepsItsDots) {
    for (const std::uint16_t rowsPerStrip : kStripSizes) {
        const auto strip = static_cast<std::uint16_t>(0xFFFF / rowsPerStrip);
        const auto top = static_cast<std::uint16_t>(strip * rowsPerStrip);
        const auto above = static_cast<std::uint16_t>(top - 30);
        expectStrip(rowsPerStrip, strip, [&](RasterHost& r, ModelPage& m, platform::Addr p) {
            r.drawRect(0, 65530, 4, 6, 1);
            m.rect(0, 65530, 4, 6, 1);
            r.drawHSpan(4, 65535, 9, 1);
            m.hspan(4, 65535, 9, 1);
            r.drawVLine(14, top, 40, 1);
            m.vline(14, top, 40, 1);
            r.drawLine(15, 65535, 9, above, 1);
            m.line(15, 65535, 9, above, 1);
            r.drawPattern(5, top, 4, rowsPerStrip, p, 1);
            m.pattern(5, top, 4, rowsPerStrip, kStripes, 1);
        });
    }
}

// Strip 1366 of 48 rows would begin at row 65,568: it holds no page row, and nothing drawn
// near the top of the page turns up in it.
TEST(RasterTallPage, StripPastTheLastPageRowHoldsNothing) {
    RasterHost raster(2, 48, 1);
    raster.setStrip(1366);
    raster.drawRect(0, 0, 16, 100, 1);
    raster.drawLine(0, 0, 15, 90, 1);
    raster.drawVLine(3, 30, 40, 1);
    raster.drawPattern(0, 40, 16, 8, raster.place(kStripes), 1);
    EXPECT_EQ(raster.planeCopy(0), std::vector<std::uint8_t>(raster.planeBytes(), 0));
}

}  // namespace
