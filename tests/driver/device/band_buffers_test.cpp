// allocBands, clearBands and closeDevice through the real host and its memory budget: strip
// sizing, retries with fewer passes, the states failures leave and what closing releases.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "driver/device/device_ops.hpp"
#include "host/runtime/driver_calls.hpp"
#include "interface/host_interface.hpp"
#include "platform/little_endian.hpp"
#include "tests/driver/device/device_fixture.hpp"
#include "tests/support/harness/module_internals.hpp"
#include "tests/support/module_host.hpp"

namespace internals = testing_support::internals;
using internals::OutputState;

namespace {

using device_test::DeviceSetup;
using device_test::kRecordBytes;
using host::HostCall;
using testing_support::Load;
using testing_support::ModuleHost;

// With the 24 pins most tests use, one pass of one plane takes 10 * 24 = 240 bytes. The sizes in
// the memory traces are multiples of this.
constexpr std::uint16_t kRowBytes = 10;
constexpr std::uint16_t kPassBytes = kRowBytes * 24;

// The column buffer holds exactly one pass, the least allocBands accepts, so "alloc 240" at the
// head of a trace is the column buffer.
DeviceSetup smallColumnBuffer() {
    DeviceSetup setup;
    setup.columnBuffer = kPassBytes;
    return setup;
}

// Refuses every allocation after the first, the column buffer's.
std::function<bool(std::uint16_t)> allButTheFirst() {
    // The count lives in the returned function and starts when it is installed. Install it after
    // Bands is built, or the device record would use up the one allocation let through.
    return [calls = 0](std::uint16_t) mutable { return calls++ > 0; };
}

// An opened device whose host has `available` bytes left for the strip buffers once the
// record and the column buffer are taken.
struct Bands {
    // The budget is the sum of the three parts, so `available` alone decides how many passes fit.
    // The steps keep an order: the configuration and the record exist before the device is opened,
    // and recording starts last, so traces begin with what allocBands does and leave out the
    // record.
    explicit Bands(std::uint32_t available, DeviceSetup deviceSetup = smallColumnBuffer())
        : setup(deviceSetup),
          mh(Load::inProcess,
             host::HostOptions{kRecordBytes + std::uint32_t{setup.columnBuffer} + available}) {
        mh.host.setConfig(device_test::deviceConfig(setup));
        record = device_test::newDeviceRecord(mh.host);
        EXPECT_EQ(mh.callSlot<hostif::OpenDeviceFn>(hostif::slot::openDevice, 0, record),
                  hostif::openResult::done);
        host::DriverCalls(mh.host).setRowBytes(kRowBytes);
        mh.host.recordCalls(true);
    }
    std::uint16_t alloc(std::uint16_t totalPasses) {
        return mh.callSlot<hostif::AllocBandsFn>(hostif::slot::allocBands, totalPasses, record);
    }
    void clear() { mh.callSlot<hostif::ClearBandsFn>(hostif::slot::clearBands); }
    void close() { mh.callSlot<hostif::CloseDeviceFn>(hostif::slot::closeDevice); }
    // The strip height is the little-endian word at offset 2 of the device record, where
    // allocBands stores it on success.
    std::uint16_t stripHeight() {
        return platform::loadU16(mh.host.resolveHandle(record, kRecordBytes) + 2);
    }
    // The memory calls made so far, as "alloc SIZE tTAG ok|none" and "free SIZE".
    std::vector<std::string> memoryTrace() {
        // Sizes come from the arguments of the calls, so a buffer freed with another size than it
        // was taken with shows in the trace. Tests that look at a later step clear the recorded
        // calls first.
        std::vector<std::string> trace;
        for (const HostCall& call : mh.host.calls()) {
            if (call.service == HostCall::Service::allocMem) {
                trace.push_back("alloc " + std::to_string(call.arguments[1]) + " t" +
                                std::to_string(call.arguments[2]) +
                                (platform::isNone(call.result) ? " none" : " ok"));
            } else if (call.service == HostCall::Service::freeMem) {
                trace.push_back("free " + std::to_string(call.arguments[1]));
            }
        }
        return trace;
    }

    // The order of these members matters: setup is initialised before mh, whose memory budget is
    // worked out from setup.columnBuffer.
    DeviceSetup setup;
    ModuleHost mh;
    platform::MemHandle record = 0;
};

TEST(AllocBands, SizesTheStripToFreeMemoryAndThePage) {
    // Passes per strip are the free bytes divided by 240, at most the page's passes; strips are
    // the page's passes divided by that, rounded up. In the last case 65535 / 240 gives 273
    // passes, a buffer of 65520 bytes that still fits 16 bits, and 65535 passes make 240 full
    // strips and one of 15.
    const struct {
        std::uint32_t available;
        std::uint16_t totalPasses, passesPerStrip, strips;
    } cases[] = {
        {kPassBytes, 5, 1, 5},                        // exactly one pass fits
        {10 * kPassBytes, 3, 3, 1},                   // lowered to the page's passes
        {4 * kPassBytes + kPassBytes - 1, 10, 4, 3},  // strips of 4, 4 and 2
        {5 * kPassBytes, 10, 5, 2},
        {0xFFFF, 0xFFFF, 0xFFFF / kPassBytes, 241},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.available);
        Bands bands(c.available);
        // Starts from another state than the expected startStrip, so the check below proves that
        // allocBands set it.
        internals::setOutputState(OutputState::stripDone);
        EXPECT_EQ(bands.alloc(c.totalPasses), c.strips);
        EXPECT_EQ(internals::passBytes(), kPassBytes);
        EXPECT_EQ(internals::passesPerStrip(), c.passesPerStrip);
        EXPECT_EQ(internals::rowsPerStrip(), 24 * c.passesPerStrip);
        EXPECT_EQ(bands.stripHeight(), 24 * c.passesPerStrip);
        EXPECT_EQ(internals::drawTarget(), internals::planeBuffer(0));
        EXPECT_EQ(internals::outputState(), OutputState::startStrip);
        EXPECT_EQ(internals::passesLeftOnPage(), c.totalPasses);
        const std::string plane = "alloc " + std::to_string(kPassBytes * c.passesPerStrip);
        EXPECT_EQ(bands.memoryTrace(),
                  (std::vector<std::string>{"alloc 240 t0 ok", plane + " t0 ok"}));
    }
}

TEST(AllocBands, TwoPlanesRetryWithOnePassFewerUntilBothFit) {
    DeviceSetup setup = smallColumnBuffer();
    setup.planeWord = 0x0102;  // only the low byte counts: two planes
    Bands bands(5 * kPassBytes, setup);
    // The first try sizes a plane as if it had all 1200 bytes, which leaves nothing for the
    // second. Each retry frees the first plane and drops a pass, until 2 * 480 = 960 bytes fit.
    // Ten passes at 2 a strip make 5 strips.
    EXPECT_EQ(bands.alloc(10), 5);
    EXPECT_EQ(internals::passesPerStrip(), 2);
    EXPECT_EQ(bands.memoryTrace(), (std::vector<std::string>{
                                       "alloc 240 t0 ok",
                                       "alloc 1200 t0 ok",
                                       "alloc 1200 t1 none",
                                       "free 1200",
                                       "alloc 960 t0 ok",
                                       "alloc 960 t1 none",
                                       "free 960",
                                       "alloc 720 t0 ok",
                                       "alloc 720 t1 none",
                                       "free 720",
                                       "alloc 480 t0 ok",
                                       "alloc 480 t1 ok",
                                   }));
    // Only the planes in use get a handle; the slot after them stays none.
    EXPECT_FALSE(platform::isNone(internals::planeBuffer(1)));
    EXPECT_TRUE(platform::isNone(internals::planeBuffer(2)));
}

TEST(AllocBands, FailuresKeepTheColumnBufferAndLeaveThePageAsItWas) {
    const struct {
        const char* what;
        std::uint32_t available;
        std::uint16_t totalPasses;
        std::uint16_t planeWord;
        bool planesRefused;
    } cases[] = {
        {"less free memory than one pass", kPassBytes - 1, 4, 1, false},
        {"a page of no passes", 8 * kPassBytes, 0, 1, false},
        {"no plane buffer even at one pass", 8 * kPassBytes, 4, 1, true},
        {"no planes", 8 * kPassBytes, 4, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceSetup setup = smallColumnBuffer();
        setup.planeWord = c.planeWord;
        Bands bands(c.available, setup);
        // Installed after the device is open, so the allocation let through is the column buffer
        // and each plane size from 4 passes down to 1 is refused.
        if (c.planesRefused) bands.mh.host.faults().allocMemFails = allButTheFirst();
        // Marker values that allocBands would overwrite on success. Finding them unchanged after
        // the call shows that a failure does not leave the page half set up.
        internals::setOutputState(OutputState::sendAdvance);
        internals::passesLeftOnPage() = 77;
        internals::rowsPerStrip() = 55;
        internals::drawTarget() = 0x12345678;
        EXPECT_EQ(bands.alloc(c.totalPasses), 0);
        EXPECT_FALSE(platform::isNone(internals::columnBuffer()));
        EXPECT_EQ(internals::passesPerStrip(), 0);
        for (platform::MemHandle plane : internals::planeBuffers())
            EXPECT_TRUE(platform::isNone(plane));
        EXPECT_EQ(bands.mh.host.memory().blocksHeld(), 2u);  // the record and the column buffer
        EXPECT_EQ(internals::outputState(), OutputState::sendAdvance);
        EXPECT_EQ(internals::passesLeftOnPage(), 77);
        EXPECT_EQ(internals::rowsPerStrip(), 55);
        EXPECT_EQ(internals::drawTarget(), 0x12345678u);
        // Both bytes of the word still hold the fill byte the record was created with, so no strip
        // height was written.
        EXPECT_EQ(bands.stripHeight(), device_test::kRecordFill * 0x101);
        bands.close();
        // Closing gives back the column buffer that the failure kept; the record belongs to the
        // test and stays.
        EXPECT_EQ(bands.mh.host.memory().blocksHeld(), 1u);
    }
}

TEST(AllocBands, RefusedColumnBufferLeavesNothingHeld) {
    Bands bands(8 * kPassBytes);
    // Here the very first request, the column buffer's, is refused, so only the record remains
    // held.
    bands.mh.host.faults().allocMemFails = [](std::uint16_t) { return true; };
    EXPECT_EQ(bands.alloc(4), 0);
    EXPECT_TRUE(platform::isNone(internals::columnBuffer()));
    EXPECT_EQ(bands.mh.host.memory().blocksHeld(), 1u);
}

// Geometry outside the buffers' limits is refused before anything is allocated.
TEST(AllocBands, RefusesGeometryTheBuffersCannotHold) {
    // Each case breaks one limit and keeps within the others. The column buffer of 0x4000 bytes is
    // ample for a pass of 240, and the last case is one byte short of it.
    const struct {
        const char* what;
        std::uint16_t rowBytes, pins, planeWord, columnBuffer;
    } cases[] = {
        {"no row bytes", 0, 24, 1, 0x4000},
        {"no pins", kRowBytes, 0, 1, 0x4000},
        {"a pass above 16 bits", 2731, 24, 1, 0xFFFF},  // 65,544 bytes, 8 when cut to 16 bits
        {"five planes", kRowBytes, 24, 5, 0x4000},
        {"a column buffer short of a pass", kRowBytes, 24, 1, kPassBytes - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceSetup setup;
        setup.pins = c.pins;
        setup.planeWord = c.planeWord;
        setup.columnBuffer = c.columnBuffer;
        Bands bands(8 * kPassBytes, setup);
        // Replaces the row bytes the constructor set; allocBands must judge the value in force
        // when it is called.
        host::DriverCalls(bands.mh.host).setRowBytes(c.rowBytes);
        EXPECT_EQ(bands.alloc(4), 0);
        // Not even the column buffer was asked for.
        EXPECT_EQ(bands.mh.host.countCalls(HostCall::Service::allocMem), 0u);
        EXPECT_EQ(internals::passesPerStrip(), 0);
        bands.close();
        EXPECT_EQ(bands.mh.host.memory().blocksHeld(), 1u);
        // The font block taken at opening is still released when allocBands has refused.
        EXPECT_EQ(bands.mh.host.memory().farBlocksHeld(), 0u);
    }
}

TEST(AllocBands, AfterAFailureReusesTheColumnBufferAndSizesAfresh) {
    Bands bands(6 * kPassBytes);
    bands.mh.host.faults().allocMemFails = allButTheFirst();
    ASSERT_EQ(bands.alloc(12), 0);
    const platform::MemHandle column = internals::columnBuffer();
    bands.mh.host.faults().allocMemFails = nullptr;
    // Drops the failed attempt's calls, so the trace below shows the second attempt alone.
    bands.mh.host.calls().clear();
    EXPECT_EQ(bands.alloc(12), 2);
    EXPECT_EQ(internals::columnBuffer(), column);
    EXPECT_EQ(internals::passesPerStrip(), 6);
    // The column buffer is not taken again. All 6 passes that fit are used, 6 * 240 = 1440 bytes,
    // so the passes lost in the failed attempt do not carry over, and 12 passes make 2 strips.
    EXPECT_EQ(bands.memoryTrace(), (std::vector<std::string>{"alloc 1440 t0 ok"}));
}

TEST(AllocBands, AgainWithoutCloseReleasesTheStripBuffersFirst) {
    DeviceSetup setup = smallColumnBuffer();
    setup.planeWord = 2;
    Bands bands(8 * kPassBytes, setup);
    // The two planes fill the whole budget, 2 * 960 = 1920 bytes, so the second call has room only
    // because it frees them before it allocates. The column buffer is kept throughout.
    ASSERT_EQ(bands.alloc(10), 3);  // two planes of 4 passes
    bands.mh.host.calls().clear();
    EXPECT_EQ(bands.alloc(2), 1);
    EXPECT_EQ(
        bands.memoryTrace(),
        (std::vector<std::string>{"free 960", "free 960", "alloc 480 t0 ok", "alloc 480 t1 ok"}));
    bands.close();
    EXPECT_EQ(bands.mh.host.memory().blocksHeld(), 1u);
}

TEST(ClearBands, ZeroesEveryPlaneBufferAndNothingElse) {
    DeviceSetup setup = smallColumnBuffer();
    setup.planeWord = 3;
    Bands bands(9 * kPassBytes, setup);
    ASSERT_EQ(bands.alloc(3), 1);  // three planes of three passes
    host::Host& h = bands.mh.host;
    const std::uint32_t planeBytes = 3 * kPassBytes;
    for (int i = 0; i < 3; ++i)
        std::memset(h.resolveHandle(internals::planeBuffer(i), planeBytes), 0xFF, planeBytes);
    // The column buffer is filled too, to show that clearing passes it by.
    std::memset(h.resolveHandle(internals::columnBuffer(), kPassBytes), 0xFF, kPassBytes);
    // Copied after allocBands, which writes the strip height into the record; an earlier copy
    // would differ for that reason.
    const std::vector<std::uint8_t> recordBefore(
        h.resolveHandle(bands.record, kRecordBytes),
        h.resolveHandle(bands.record, kRecordBytes) + kRecordBytes);
    bands.clear();
    for (int i = 0; i < 3; ++i) {
        const std::uint8_t* plane = h.resolveHandle(internals::planeBuffer(i), planeBytes);
        EXPECT_EQ(std::vector<std::uint8_t>(plane, plane + planeBytes),
                  std::vector<std::uint8_t>(planeBytes, 0))
            << "plane " << i;
    }
    const std::uint8_t* column = h.resolveHandle(internals::columnBuffer(), kPassBytes);
    EXPECT_EQ(std::vector<std::uint8_t>(column, column + kPassBytes),
              std::vector<std::uint8_t>(kPassBytes, 0xFF));
    const std::uint8_t* recordAfter = h.resolveHandle(bands.record, kRecordBytes);
    EXPECT_EQ(std::vector<std::uint8_t>(recordAfter, recordAfter + kRecordBytes), recordBefore);
}

TEST(CloseDevice, ReleasesEverythingOnceWithTheSizesItWasTaken) {
    DeviceSetup setup = smallColumnBuffer();
    setup.planeWord = 2;
    Bands bands(8 * kPassBytes, setup);
    ASSERT_EQ(bands.alloc(10), 3);
    // Read before closing, to compare with the address handed to freeFar.
    const platform::Addr block = internals::fontDataBlock();
    bands.mh.host.calls().clear();
    bands.close();
    // The column buffer goes first, then the planes at 4 * 240 = 960 bytes each. The font block
    // follows as the last call, which is why back() finds it below.
    EXPECT_EQ(bands.memoryTrace(), (std::vector<std::string>{"free 240", "free 960", "free 960"}));
    ASSERT_EQ(bands.mh.host.countCalls(HostCall::Service::freeFar), 1u);
    EXPECT_EQ(bands.mh.host.calls().back().arguments[0], block);
    EXPECT_EQ(bands.mh.host.calls().back().arguments[1], device_test::fontDataSize(setup));
    EXPECT_EQ(internals::passesPerStrip(), 0);
    EXPECT_EQ(bands.mh.host.memory().blocksHeld(), 1u);
    EXPECT_EQ(bands.mh.host.memory().farBlocksHeld(), 0u);

    // Closing again, or clearing with nothing held, touches no memory at all.
    bands.mh.host.calls().clear();
    bands.close();
    bands.clear();
    EXPECT_TRUE(bands.mh.host.calls().empty());
}

TEST(CloseDevice, BeforeAllocBandsReleasesOnlyTheFontBlock) {
    Bands bands(8 * kPassBytes);
    // Opening the device took the font block, but the column and strip buffers wait for
    // allocBands, so there is nothing for freeMem to release.
    bands.close();
    EXPECT_EQ(bands.mh.host.countCalls(HostCall::Service::freeFar), 1u);
    EXPECT_EQ(bands.mh.host.countCalls(HostCall::Service::freeMem), 0u);
    EXPECT_EQ(bands.mh.host.memory().farBlocksHeld(), 0u);
}

}  // namespace
