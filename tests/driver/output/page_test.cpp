// A colour page end to end through the real host and module: openDevice and allocBands
// from a profile's configuration, drawing through the DeviceRecord, beginGraphics and
// printStrip strip by strip, closeDevice; the printer stream checked byte for byte.
#include <gtest/gtest.h>

#include <vector>

#include "driver/base/module_state.hpp"
#include "host/profile/profile.hpp"
#include "interface/host_interface.hpp"
#include "platform/little_endian.hpp"
#include "tests/support/module_host.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kPasses = 5;
constexpr std::uint16_t kRowBytes = 8;  // 64 dots
constexpr std::uint16_t kPassBytes = kRowBytes * 24;

host::Profile twoColourProfile() {
    host::Profile profile;
    profile.width = kRowBytes * 8;
    profile.planes = 2;
    profile.pins = 24;
    profile.advance = {0x1B, 0x4A, 0x18};
    profile.variant0 = {{0x0D, 0x1B, 0x72, 0x06, 0x1B, 0x2A, 0x27, 0x00, 0x00}, {0x1B, 0x33, 0x18}};
    profile.variant1 = profile.variant0;
    return profile;
}

Bytes header(std::uint8_t colour, std::uint16_t count) {
    return {0x0D,
            0x1B,
            0x72,
            colour,
            0x1B,
            0x2A,
            0x27,
            static_cast<std::uint8_t>(count),
            static_cast<std::uint8_t>(count >> 8)};
}

// `columns` columns of the three bytes `column`, from column `first` on, in `length` bytes.
Bytes columnData(std::uint16_t first, std::uint16_t columns, Bytes column, std::size_t length) {
    Bytes bytes(length);
    for (std::uint16_t x = first; x < first + columns; ++x) {
        std::copy(column.begin(), column.end(), bytes.begin() + 3 * x);
    }
    return bytes;
}

TEST(Page, TwoColourPageThroughTheHost) {
    // Memory for the record, the column buffer and two planes of two passes: the first try
    // (four passes) and the second (three) fail on the second plane.
    const std::uint32_t budget = hostif::device::minimumBytes + kPassBytes + 4 * kPassBytes;
    testing_support::ModuleHost mh(testing_support::Load::fromLibrary, {budget});
    mh.host.setConfig(host::configFromProfile(twoColourProfile()));
    mh.host.setColourPrinting(1);
    const platform::MemHandle record =
        mh.host.allocMem(hostif::kAllocFlags, hostif::device::minimumBytes, 0x99);
    ASSERT_EQ(mh.callSlot<hostif::OpenDeviceFn>(hostif::slot::openDevice, 0, record),
              hostif::openResult::done);
    auto hostWord = [&](std::size_t slot) {
        return mh.host.space().resolve(mh.host.driverSlot(slot), 2);
    };
    platform::storeU16(hostWord(hostif::slot::rowBytes), kRowBytes);
    ASSERT_EQ(mh.callSlot<hostif::AllocBandsFn>(hostif::slot::allocBands, kPasses, record), 3);
    ASSERT_EQ(mh.callSlot<hostif::BeginGraphicsFn>(hostif::slot::beginGraphics, 0x1E), 0);

    const platform::Addr drawRect = platform::loadU32(
        mh.host.resolveHandle(record, hostif::device::minimumBytes) + hostif::device::drawRect);
    // Per strip of 48 rows: rectangles x, y, width, height, colour (bit i: plane i).
    const std::vector<std::vector<std::uint16_t>> rects[3] = {
        {{8, 2, 8, 4, 1}},      // pass 0, plane 0 only
        {{0, 60, 64, 11, 3}},   // pass 2, both planes, rows 12 to 22 of the pass
        {{40, 100, 8, 20, 2}},  // pass 4, plane 1 only, rows 4 to 23
    };
    for (std::uint16_t strip = 0; strip < 3; ++strip) {
        platform::storeU16(hostWord(hostif::slot::stripIndex), strip);
        mh.callSlot<hostif::ClearBandsFn>(hostif::slot::clearBands);
        for (const auto& r : rects[strip]) {
            mh.host.space().invoke<hostif::DrawRectFn>(drawRect, r[0], r[1], r[2], r[3], r[4]);
        }
        ASSERT_EQ(mh.callSlot<hostif::PrintStripFn>(hostif::slot::printStrip), 0);
    }
    mh.callSlot<hostif::CloseDeviceFn>(hostif::slot::closeDevice);

    const Bytes advance = {0x1B, 0x4A, 0x18};
    const std::vector<Bytes> expected = {
        {0x1B, 0x33, 0x18},
        // Strip 0. Columns 8 to 15, rows 2 to 5: 46 bytes rounded up to whole columns.
        header(0x04, 16),
        columnData(8, 8, {0x3C, 0x00, 0x00}, 48),
        advance,
        advance,
        // Strip 1: the full width on both planes, no trimming.
        header(0x04, 64),
        columnData(0, 64, {0x00, 0x0F, 0xFE}, kPassBytes),
        header(0x01, 64),
        columnData(0, 64, {0x00, 0x0F, 0xFE}, kPassBytes),
        advance,
        advance,
        // Strip 2, the page's last pass: 144 bytes are whole columns and gain one more.
        header(0x01, 49),
        columnData(40, 8, {0x0F, 0xFF, 0xFF}, 147),
        {0x1B, 0x33, 0x1E},
        advance,
    };
    EXPECT_EQ(mh.sink.sends(), expected);
    EXPECT_EQ(mh.host.memory().blocksHeld(), 1u) << "only the host's record is left";
}

}  // namespace
