// The drawing operations fan out over the colour planes with ink = colour AND plane mask.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "driver/base/module_runtime.hpp"
#include "platform/little_endian.hpp"
#include "tests/driver/raster/fill_paths.hpp"
#include "tests/support/harness/dot_model.hpp"
#include "tests/support/harness/module_internals.hpp"
#include "tests/support/harness/raster_host.hpp"

namespace internals = testing_support::internals;

namespace {

using raster_test::FillCall;
using raster_test::modelFill;
using testing_support::compareStrip;
using testing_support::FillPattern;
using testing_support::ModelPage;
using testing_support::RasterHost;
using Bytes = std::vector<std::uint8_t>;

// One drawing operation, both as the module draws it and as the model does.
struct Operation {
    const char* name;
    std::function<void(RasterHost&, platform::Addr pattern, std::uint16_t colour)> draw;
    std::function<void(ModelPage&, const FillPattern&, std::uint16_t colour)> model;
};

const FillPattern kChecker(8, 2, 0, 0, {0xAA, 0x55});

std::vector<Operation> operations() {
    return {
        {"drawHSpan",
         [](RasterHost& r, platform::Addr, std::uint16_t c) { r.drawHSpan(3, 2, 20, c); },
         [](ModelPage& m, const FillPattern&, std::uint16_t c) { m.hspan(3, 2, 20, c); }},
        {"drawVLine",
         [](RasterHost& r, platform::Addr, std::uint16_t c) { r.drawVLine(9, 0, 6, c); },
         [](ModelPage& m, const FillPattern&, std::uint16_t c) { m.vline(9, 0, 6, c); }},
        {"drawRect",
         [](RasterHost& r, platform::Addr, std::uint16_t c) { r.drawRect(2, 1, 27, 4, c); },
         [](ModelPage& m, const FillPattern&, std::uint16_t c) { m.rect(2, 1, 27, 4, c); }},
        {"drawLine",
         [](RasterHost& r, platform::Addr, std::uint16_t c) { r.drawLine(0, 5, 31, 0, c); },
         [](ModelPage& m, const FillPattern&, std::uint16_t c) { m.line(0, 5, 31, 0, c); }},
        {"drawPattern",
         [](RasterHost& r, platform::Addr p, std::uint16_t c) { r.drawPattern(1, 1, 30, 4, p, c); },
         [](ModelPage& m, const FillPattern& p, std::uint16_t c) { m.pattern(1, 1, 30, 4, p, c); }},
    };
}

// Each operation over a page whose planes hold different dots, in colours that set, clear
// and mix planes, with bits above planeCount ignored.
TEST(RasterPlanes, EachPlaneGetsItsColourBit) {
    for (const unsigned planes : {1u, 4u}) {
        for (const std::uint16_t colour : {5, 0, 0xF, 0xA, 1, 3, 2, 0xFFF0}) {
            for (const Operation& op : operations()) {
                SCOPED_TRACE(testing::Message()
                             << op.name << " colour " << colour << " on " << planes << " planes");
                RasterHost raster(4, 6, planes);
                ModelPage model(4, 6, 1, planes);
                raster.fillPlanes(0xC6);
                model.fill(0xC6);
                op.draw(raster, raster.place(kChecker), colour);
                op.model(model, kChecker, colour);
                EXPECT_EQ(compareStrip(model, raster, 0), "");
                EXPECT_EQ(internals::drawTarget(), internals::planeBuffer(planes - 1));
            }
        }
    }
}

TEST(RasterPlanes, ColourZeroErasesWhatAnyColourDrew) {
    RasterHost raster(4, 6, 4);
    for (std::uint16_t colour = 1; colour < 16; ++colour)
        raster.drawRect(0, colour % 6, 32, 1, colour);
    raster.drawRect(0, 0, 32, 6, 0);
    for (unsigned plane = 0; plane < 4; ++plane) EXPECT_EQ(raster.planeCopy(plane), Bytes(24, 0));
}

// With one plane only bit 0 counts: colours 1 and 3 draw alike, 0 and 2 both erase.
TEST(RasterPlanes, OnePlaneReadsBitZeroOnly) {
    auto draw = [](std::uint16_t colour) {
        RasterHost raster(4, 6, 1);
        raster.fillPlanes(0x0F);
        raster.drawRect(2, 1, 20, 3, colour);
        raster.drawLine(0, 0, 31, 5, colour);
        return raster.planeCopy(0);
    };
    EXPECT_EQ(draw(1), draw(3));
    EXPECT_EQ(draw(0), draw(2));
    EXPECT_NE(draw(1), draw(0));
}

TEST(RasterPlanes, NoPlanesDrawNothingAndKeepDrawTarget) {
    RasterHost raster(4, 6, 1);
    internals::planeCount() = 0;
    internals::drawTarget() = 0x12340000;
    for (const Operation& op : operations()) op.draw(raster, raster.place(kChecker), 0xF);
    EXPECT_EQ(internals::drawTarget(), 0x12340000u);
    EXPECT_EQ(raster.planeCopy(0), Bytes(24, 0));
}

// A plane count above four comes unchecked from the configuration; the fan-out stops at the
// four buffers there are rather than taking the state after them for buffers.
TEST(RasterPlanes, PlaneCountAboveFourDrawsFourPlanes) {
    RasterHost raster(4, 6, 4);
    ModelPage model(4, 6, 1, 4);
    internals::planeCount() = 7;
    // A handle in the field after the plane buffers: taken for a fifth buffer, it would be
    // drawn into with colour bit 4, clear, and wipe plane 0.
    internals::columnBuffer() = internals::planeBuffer(0);
    for (const Operation& op : operations()) {
        op.draw(raster, raster.place(kChecker), 0xF);
        op.model(model, kChecker, 0xF);
    }
    EXPECT_EQ(compareStrip(model, raster, 0), "");
    EXPECT_EQ(internals::drawTarget(), internals::planeBuffer(3));
}

// drawPattern's planes share the pattern rows laid out for the first plane; each of these
// cases needs them laid out afresh.
TEST(RasterPlanes, PatternChangedBetweenDrawingsShowsInEveryPlane) {
    RasterHost raster(6, 4, 2);
    FillPattern p(12, 3, 1, 5, {0xF0, 0x30, 0x0F, 0xC0, 0x5A, 0x90});
    const platform::Addr record = raster.place(p);
    raster.drawPattern(3, 0, 40, 4, record, 3);
    p.bits = {0x81, 0x40, 0x3C, 0x00, 0xA5, 0xF0};
    constexpr auto kRowsAt = hostif::patternDesc::bytes;  // the rows follow the descriptor
    std::memcpy(raster.mh.host.scratch(record, kRowsAt + 6) + kRowsAt, p.bits.data(), 6);
    raster.fillPlanes(0);
    raster.drawPattern(3, 0, 40, 4, record, 3);
    const Bytes want = modelFill(6, 4, Bytes(24, 0), p, FillCall{3, 0, 40, 4, 1});
    EXPECT_EQ(raster.planeCopy(0), want);
    EXPECT_EQ(raster.planeCopy(1), want);
}

// Pattern rows in window 3 lie in whichever plane buffer is being drawn.
TEST(RasterPlanes, PatternInTheBandWindowIsEachPlanesOwn) {
    RasterHost raster(4, 4, 3);
    const Bytes rows[] = {{0xC3, 0x10}, {0x5A, 0x00}, {0x0F, 0xF0}};
    for (unsigned plane = 0; plane < 3; ++plane)
        std::memcpy(raster.plane(plane) + 12, rows[plane].data(), 2);  // buffer row 3
    const platform::Addr record = raster.place(FillPattern(16, 1, 0, 3));
    const platform::Addr window = raster.mh.host.windowPointer(3);
    platform::storeU32(
        raster.mh.host.scratch(record, hostif::patternDesc::bytes) + hostif::patternDesc::bits,
        platform::addOffset(window, 12));
    raster.drawPattern(2, 0, 27, 3, record, 7);
    for (unsigned plane = 0; plane < 3; ++plane) {
        Bytes background(16, 0);
        std::memcpy(background.data() + 12, rows[plane].data(), 2);
        EXPECT_EQ(raster.planeCopy(plane),
                  modelFill(4, 4, background, FillPattern(16, 1, 0, 3, rows[plane]),
                            FillCall{2, 0, 27, 3, 1}))
            << "plane " << plane;
    }
}

// Pattern rows shown through window 0 in plane 0's buffer, where plane 0's fill writes over
// them: plane 1 draws the rows as plane 0 left them.
TEST(RasterPlanes, PatternOverwrittenByAnEarlierPlaneIsReadAgain) {
    RasterHost raster(4, 4, 2);
    const Bytes original = {0x80, 0x01};
    std::memcpy(raster.plane(0) + 12, original.data(), 2);
    raster.mh.host.mapWindow(internals::planeBuffer(0), 0);
    const platform::Addr record = raster.place(FillPattern(16, 1, 0, 4));
    platform::storeU32(
        raster.mh.host.scratch(record, hostif::patternDesc::bytes) + hostif::patternDesc::bits,
        platform::addOffset(raster.mh.host.windowPointer(0), 12));
    raster.drawPattern(0, 0, 32, 4, record, 3);
    const Bytes left(raster.plane(0) + 12, raster.plane(0) + 14);
    ASSERT_NE(left, original);
    EXPECT_EQ(raster.planeCopy(1), modelFill(4, 4, Bytes(16, 0), FillPattern(16, 1, 0, 4, left),
                                             FillCall{0, 0, 32, 4, 1}));
}

TEST(RasterPlanes, ReservedOperationChangesNothing) {
    RasterHost raster(4, 6, 4);
    raster.fillPlanes(0x3C);
    const std::span<const std::uint8_t> stateNow = internals::stateBytes();
    const std::vector<std::uint8_t> state(stateNow.begin(), stateNow.end());
    raster.mh.host.space().invoke<hostif::DrawReservedFn>(internals::operations().drawReserved, 1,
                                                          2, 3, 4, 5, 6);
    EXPECT_EQ(std::memcmp(state.data(), stateNow.data(), state.size()), 0);
    for (unsigned plane = 0; plane < 4; ++plane)
        EXPECT_EQ(raster.planeCopy(plane), Bytes(24, 0x3C));
}

}  // namespace
