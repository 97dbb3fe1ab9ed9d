// Spans, vertical runs and rectangles: their byte masks, and their clipping to the strip and
// to the row.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "tests/support/harness/dot_model.hpp"
#include "tests/support/harness/raster_host.hpp"

namespace {

using testing_support::compareStrip;
using testing_support::ModelPage;
using testing_support::RasterHost;
using Bytes = std::vector<std::uint8_t>;

struct SpanCase {
    std::uint16_t x, length;
    std::map<unsigned, std::uint8_t> masks;  // byte of the row -> the bits the span covers
};

const SpanCase kSpanCases[] = {
    {13, 20, {{1, 0x07}, {2, 0xFF}, {3, 0xFF}, {4, 0x80}}},  // partial, whole, partial
    {6, 10, {{0, 0x03}, {1, 0xFF}}},                         // two bytes ending on a boundary
    {2, 3, {{0, 0x38}}},                                     // inside one byte
    {0, 24, {{0, 0xFF}, {1, 0xFF}, {2, 0xFF}}},              // whole bytes only
    {7, 1, {{0, 0x01}}},
    {0, 8, {{0, 0xFF}}},
    {3, 13, {{0, 0x1F}, {1, 0xFF}}},  // s + length = 16
    {1, 16, {{0, 0x7F}, {1, 0xFF}, {2, 0x80}}},
    {9, 7, {{1, 0x7F}}},
};

// A span on row 1 of a three-row strip, drawn over rows of `background`.
Bytes spanResult(const SpanCase& c, std::uint16_t colour, std::uint8_t background) {
    RasterHost raster(6, 3, 1);
    raster.fillPlanes(background);
    raster.drawHSpan(c.x, 1, c.length, colour);
    return raster.planeCopy(0);
}

TEST(RasterSpan, SetsAndClearsExactlyItsBits) {
    for (const SpanCase& c : kSpanCases) {
        SCOPED_TRACE(testing::Message() << "span at " << c.x << " of " << c.length);
        Bytes set(18, 0x00);
        Bytes cleared(18, 0xFF);
        for (const auto& [byte, mask] : c.masks) {
            set[6 + byte] = mask;
            cleared[6 + byte] = static_cast<std::uint8_t>(~mask);
        }
        EXPECT_EQ(spanResult(c, 1, 0x00), set);
        EXPECT_EQ(spanResult(c, 0, 0xFF), cleared);
        // Bits outside the span keep whatever they held.
        Bytes mixed(18, 0x5A);
        for (const auto& [byte, mask] : c.masks) mixed[6 + byte] = 0x5A | mask;
        EXPECT_EQ(spanResult(c, 1, 0x5A), mixed);
    }
}

TEST(RasterSpan, ZeroSizesDrawNothing) {
    RasterHost raster(4, 4, 1);
    raster.drawHSpan(3, 1, 0, 1);
    raster.drawVLine(3, 1, 0, 1);
    raster.drawRect(3, 1, 0, 2, 1);
    raster.drawRect(3, 1, 5, 0, 1);
    EXPECT_EQ(raster.planeCopy(0), Bytes(16, 0));
}

// Figures handed to a strip they only partly lie in, or running past the row's end, show
// their part inside and change nothing else.
TEST(RasterSpan, FiguresAreClippedToTheStripAndTheRow) {
    struct Figure {
        const char* name;
        void (*draw)(RasterHost&);
        void (*model)(ModelPage&);
    };
    const Figure figures[] = {
        {"vline through the strip", [](RasterHost& r) { r.drawVLine(9, 2, 30, 1); },
         [](ModelPage& m) { m.vline(9, 2, 30, 1); }},
        {"vline past the row", [](RasterHost& r) { r.drawVLine(24, 0, 30, 1); },
         [](ModelPage& m) { m.vline(24, 0, 30, 1); }},
        {"span past the row", [](RasterHost& r) { r.drawHSpan(20, 9, 100, 1); },
         [](ModelPage& m) { m.hspan(20, 9, 100, 1); }},
        {"span above the strip", [](RasterHost& r) { r.drawHSpan(0, 3, 24, 1); },
         [](ModelPage& m) { m.hspan(0, 3, 24, 1); }},
        {"rect over the strip", [](RasterHost& r) { r.drawRect(5, 4, 60000, 40, 1); },
         [](ModelPage& m) { m.rect(5, 4, 60000, 40, 1); }},
        {"rect far right", [](RasterHost& r) { r.drawRect(65000, 8, 600, 2, 1); },
         [](ModelPage& m) { m.rect(65000, 8, 600, 2, 1); }},
    };
    for (const Figure& figure : figures) {
        SCOPED_TRACE(figure.name);
        RasterHost raster(3, 6, 1);  // strip 1 holds rows 6 to 11
        raster.setStrip(1);
        ModelPage model(3, 6, 3, 1);
        figure.draw(raster);
        figure.model(model);
        EXPECT_EQ(compareStrip(model, raster, 1), "");
    }
}

}  // namespace
