// Which page rows a strip holds, where a dot lies in a plane buffer, and how the routines
// reach the buffer.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "driver/base/module_runtime.hpp"
#include "driver/raster/strip_addressing.hpp"
#include "tests/support/harness/module_internals.hpp"
#include "tests/support/harness/raster_host.hpp"

namespace internals = testing_support::internals;

namespace {

using testing_support::RasterHost;
using Service = host::HostCall::Service;

// The first row is index times rowsPerStrip and the last is rowsPerStrip - 1 further on, held to
// 65535. Strip 2 of 48 gives 96 to 143; strip 1365 begins at 65520 and would end at 65567, so it
// is cut. Strip 1366 would begin at 65568, which 16-bit arithmetic would turn into row 32.
TEST(RasterStrip, RowsOfAStripEndAtTheLastPageRow) {
    struct Case {
        std::uint16_t index, rowsPerStrip;
        bool empty;
        std::uint32_t top, bottom;
    };
    const Case cases[] = {
        {0, 24, false, 0, 23},
        {2, 48, false, 96, 143},
        {1365, 48, false, 65520, 65535},  // the last strip reaches past row 65535
        {65, 1000, false, 65000, 65535},
        {1, 65535, false, 65535, 65535},
        {1366, 48, true, 0, 0},  // begins past the last page row
        {3, 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "strip " << c.index << " of " << c.rowsPerStrip);
        const driver::StripRows strip = driver::stripRows(c.index, c.rowsPerStrip);
        // An empty strip is recognised by having no overlap with the full row range; its top and
        // bottom are not compared, so the zeros in the table carry no meaning.
        if (c.empty) {
            EXPECT_TRUE(strip.overlap(0, 0xFFFF).empty());
            continue;
        }
        EXPECT_EQ(strip.top, c.top);
        EXPECT_EQ(strip.bottom, c.bottom);
    }
}

TEST(RasterStrip, PageRowLandsInItsBufferRowOfEveryPlane) {
    RasterHost raster(4, 48, 4);
    raster.setStrip(2);
    // Strip 2 begins at page row 96, so row 100 is buffer row 4. Dot 13 is bit 5 from the left of
    // byte 1, hence 0x80 >> 5 = 0x04. Colour 0xF inks all four planes.
    raster.drawVLine(13, 100, 1, 0xF);
    for (unsigned plane = 0; plane < 4; ++plane) {
        std::vector<std::uint8_t> want(raster.planeBytes(), 0);
        want[4 * 4 + 1] = 0x04;  // buffer row 4, byte 1, mask 0x04
        // The whole buffer is compared, so a stray dot anywhere fails too.
        EXPECT_EQ(raster.planeCopy(plane), want) << "plane " << plane;
    }
}

TEST(RasterStrip, EveryOperationMapsEachPlaneOnceIntoWindowThree) {
    RasterHost raster(4, 8, 2);
    const platform::Addr pattern = raster.place(testing_support::FillPattern(8, 1, 0, 0, {0xAA}));
    auto& host = raster.mh.host;
    const std::function<void()> operations[] = {
        [&] { raster.drawHSpan(0, 1, 20, 3); },
        [&] { raster.drawVLine(3, 0, 8, 3); },
        [&] { raster.drawRect(1, 0, 20, 8, 3); },
        [&] { raster.drawLine(0, 0, 30, 7, 3); },
        [&] { raster.drawPattern(0, 0, 32, 8, pattern, 3); },
    };
    for (const auto& operation : operations) {
        // Emptied before each operation, so that its mappings are judged alone.
        host.calls().clear();
        host.recordCalls(true);
        operation();
        host.recordCalls(false);
        std::vector<std::uint32_t> mapped;
        // Before ::, name lookup passes over variables, so host::HostCall still means the
        // namespace despite the local host.
        for (const host::HostCall& call : host.calls()) {
            if (call.service != Service::mapWindow) continue;
            EXPECT_EQ(call.arguments[1], 3u);
            mapped.push_back(call.arguments[0]);
        }
        // Comparing the full list checks order and number together: plane 0, then plane 1, with no
        // second mapping for later rows.
        EXPECT_EQ(mapped, (std::vector<std::uint32_t>{internals::planeBuffer(0),
                                                      internals::planeBuffer(1)}));
    }
}

TEST(RasterStrip, NoBufferNoMappingNoDots) {
    RasterHost raster(4, 8, 1);
    const platform::Addr pattern = raster.place(testing_support::FillPattern(8, 1, 0, 0, {0xFF}));
    const platform::MemHandle buffer = internals::planeBuffer(0);
    // A zero handle stands for a plane without a buffer. The memory itself is not freed, so the
    // handle can be put back for the final check.
    internals::planeBuffer(0) = 0;
    raster.mh.host.recordCalls(true);
    raster.drawHSpan(0, 1, 20, 1);
    raster.drawVLine(3, 0, 8, 1);
    raster.drawRect(1, 0, 20, 8, 1);
    raster.drawLine(0, 0, 30, 7, 1);
    raster.drawPattern(0, 0, 32, 8, pattern, 1);
    EXPECT_EQ(raster.mh.host.countCalls(Service::mapWindow), 0u);
    EXPECT_EQ(internals::drawTarget(), 0u);
    internals::planeBuffer(0) = buffer;
    EXPECT_EQ(raster.planeCopy(0), std::vector<std::uint8_t>(raster.planeBytes(), 0));
}

}  // namespace
