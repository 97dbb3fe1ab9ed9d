// Lines: the dots of the walk, their clipping to the strip dot by dot, and the pieces drawn
// strip by strip joining into the whole walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/harness/dot_model.hpp"
#include "tests/support/harness/raster_host.hpp"

namespace {

using testing_support::compareStrip;
using testing_support::Dot;
using testing_support::lineWalk;
using testing_support::ModelPage;
using testing_support::RasterHost;

std::vector<Dot> setDots(RasterHost& raster, std::uint32_t dots, std::uint32_t rows) {
    std::vector<Dot> set;
    for (std::uint32_t y = 0; y < rows; ++y) {
        for (std::uint32_t x = 0; x < dots; ++x) {
            if (raster.dot(0, x, y)) set.push_back({x, y});
        }
    }
    return set;
}

TEST(RasterLine, WalksTheDotsOfItsDirection) {
    struct Case {
        const char* name;
        std::uint16_t x0, y0, x1, y1;
        std::vector<Dot> dots;  // in walk order
    };
    const Case cases[] = {
        {"shallow", 0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}}},
        {"shallow reversed", 3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}}},
        {"steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}}},
        {"steep reversed", 1, 3, 0, 0, {{1, 3}, {1, 2}, {0, 1}}},
        {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {"diagonal up", 0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}}},
        {"horizontal", 0, 2, 4, 2, {{0, 2}, {1, 2}, {2, 2}, {3, 2}}},
        {"horizontal leftwards", 4, 2, 0, 2, {{4, 2}, {3, 2}, {2, 2}, {1, 2}}},
        {"vertical upwards", 6, 5, 6, 2, {{6, 5}, {6, 4}, {6, 3}}},
        {"zero length", 5, 5, 5, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lineWalk(c.x0, c.y0, c.x1, c.y1), c.dots);
        RasterHost raster(2, 8, 1);
        raster.drawLine(c.x0, c.y0, c.x1, c.y1, 1);
        std::vector<Dot> sorted = c.dots;
        std::sort(sorted.begin(), sorted.end(),
                  [](Dot a, Dot b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        EXPECT_EQ(setDots(raster, 16, 8), sorted);
    }
}

// The pieces of each line drawn into every strip of the page make up exactly its walk, for
// strips of one row up to more rows than the line spans.
TEST(RasterLine, DrawnStripByStripEqualsTheWholeWalk) {
    struct Line {
        std::uint16_t x0, y0, x1, y1;
    };
    const Line lines[] = {
        {0, 0, 37, 59},  {37, 59, 0, 0},  {2, 55, 39, 3},  {0, 10, 39, 13},
        {39, 13, 0, 10}, {5, 1, 6, 58},   {20, 0, 20, 59}, {0, 0, 39, 39},
        {1, 40, 38, 41}, {30, 59, 31, 0}, {3, 7, 3, 7},
    };
    for (std::uint16_t rowsPerStrip : {1, 3, 7, 24, 64}) {
        const std::uint32_t strips = (60 + rowsPerStrip - 1) / rowsPerStrip;
        RasterHost raster(5, rowsPerStrip, 1);
        for (const Line& line : lines) {
            SCOPED_TRACE(testing::Message()
                         << "strips of " << rowsPerStrip << ", line (" << line.x0 << "," << line.y0
                         << ")-(" << line.x1 << "," << line.y1 << ")");
            ModelPage model(5, rowsPerStrip, strips, 1);
            model.line(line.x0, line.y0, line.x1, line.y1, 1);
            for (std::uint16_t strip = 0; strip < strips; ++strip) {
                raster.setStrip(strip);
                raster.fillPlanes(0);
                raster.drawLine(line.x0, line.y0, line.x1, line.y1, 1);
                ASSERT_EQ(compareStrip(model, raster, strip), "");
            }
        }
    }
}

// A line's dots past the row's end are skipped one by one; the walk itself is unchanged, so
// the dots inside the row are the walk's.
TEST(RasterLine, DotsPastTheRowEndAreSkipped) {
    struct Line {
        std::uint16_t x0, y0, x1, y1;
    };
    for (const Line line :
         {Line{20, 0, 40, 7}, Line{40, 7, 20, 0}, Line{60000, 1, 10, 6}, Line{23, 0, 24, 7}}) {
        RasterHost raster(3, 8, 1);
        raster.fillPlanes(0);
        ModelPage model(3, 8, 1, 1);
        raster.drawLine(line.x0, line.y0, line.x1, line.y1, 1);
        model.line(line.x0, line.y0, line.x1, line.y1, 1);
        EXPECT_EQ(compareStrip(model, raster, 0), "");
    }
}

// Differences beyond 16383 would overflow a 16-bit error term; the line stays the walk.
TEST(RasterLine, LongLinesFollowTheWalk) {
    {
        RasterHost raster(1, 2000, 1);
        ModelPage model(1, 2000, 21, 1);
        model.line(0, 0, 7, 41000, 1);
        model.line(7, 41000, 2, 1000, 1);
        for (std::uint16_t strip = 0; strip < 21; ++strip) {
            raster.setStrip(strip);
            raster.fillPlanes(0);
            raster.drawLine(0, 0, 7, 41000, 1);
            raster.drawLine(7, 41000, 2, 1000, 1);
            ASSERT_EQ(compareStrip(model, raster, strip), "");
        }
    }
    RasterHost wide(2200, 4, 1);
    ModelPage wideModel(2200, 4, 1, 1);
    wide.drawLine(0, 0, 17000, 3, 1);
    wideModel.line(0, 0, 17000, 3, 1);
    EXPECT_EQ(compareStrip(wideModel, wide, 0), "");
}

}  // namespace
