// openDevice through the real host: which key set a variant reads, what lands in the
// DeviceRecord, where the count field is found, and the state each failure leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "driver/device/device_ops.hpp"
#include "host/runtime/driver_calls.hpp"
#include "interface/host_interface.hpp"
#include "platform/little_endian.hpp"
#include "tests/driver/device/device_fixture.hpp"
#include "tests/support/harness/module_internals.hpp"
#include "tests/support/module_host.hpp"

namespace internals = testing_support::internals;

namespace {

using device_test::DeviceSetup;
using device_test::kRecordBytes;
using device_test::kRecordFill;
using host::HostCall;
using testing_support::Load;
using testing_support::ModuleHost;

// Tests change `setup` before calling open(), because the host's configuration is built from it at
// that moment. The host, the module and the record live for one test, so several opens within a
// test share them.
class OpenDevice : public ::testing::Test {
  protected:
    // Installs a fresh configuration on each call but allocates the record just once, so a second
    // open writes over what the first one left. Checks for kRecordFill therefore mean something
    // only after a test's first open.
    std::uint16_t open(std::uint16_t variant) {
        mh.host.setConfig(device_test::deviceConfig(setup));
        if (record == 0) record = device_test::newDeviceRecord(mh.host);
        return mh.callSlot<hostif::OpenDeviceFn>(hostif::slot::openDevice, variant, record);
    }
    void close() { mh.callSlot<hostif::CloseDeviceFn>(hostif::slot::closeDevice); }
    const std::uint8_t* recordBytes() { return mh.host.resolveHandle(record, kRecordBytes); }
    std::uint32_t recordU32(std::size_t offset) {
        return platform::loadU32(recordBytes() + offset);
    }
    const std::uint8_t* entry(std::size_t k) {
        return recordBytes() + hostif::device::fontEntries + k * hostif::device::fontEntryBytes;
    }
    // True if the range still holds the fill value, which is how the tests show that openDevice
    // left it alone. A write of 0xAA itself would go unnoticed, and a length of zero gives true.
    bool recordKeeps(std::size_t offset, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i) {
            if (recordBytes()[offset + i] != kRecordFill) return false;
        }
        return true;
    }

    ModuleHost mh{Load::inProcess};
    DeviceSetup setup;
    // Zero stands for not yet allocated; open() fills it in on first use.
    platform::MemHandle record = 0;
};

// The fixture gives the two key sets different values, so each check below tells them apart.
// 0xFFFF shows that the second set is not tied to variant 1, and the closing return to variant 0
// shows that the choice is made afresh at each open.
TEST_F(OpenDevice, OnlyVariantZeroReadsTheFirstKeySet) {
    const struct {
        std::uint16_t variant;
        int set;
    } cases[] = {{0, 0}, {1, 1}, {0xFFFF, 1}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        ASSERT_EQ(open(c.variant), hostif::openResult::done);
        const std::span<const std::uint16_t> keysA = internals::keyListA(c.set);
        const std::span<const std::uint16_t> keysB = internals::keyListB(c.set);
        for (std::size_t k = 0; k < driver::kRequestsA; ++k) {
            EXPECT_EQ(internals::requestTableA()[k].key, keysA[k]);
        }
        for (std::size_t k = 0; k < driver::kRequestsB; ++k) {
            EXPECT_EQ(internals::requestTableB()[k].key, keysB[k]);
        }
        const auto& header = c.set == 0 ? setup.header0 : setup.header1;
        EXPECT_EQ(0, std::memcmp(internals::passHeader().bytes, header.data(), 10));
        // The tag is 0x10 for the first set and 0x20 for the second, the high byte of the words in
        // the fixture's sub-blocks. Word 1 of entry 5 is thus 0x1085 or 0x2085, since the shift
        // binds tighter than the OR.
        const auto tag = static_cast<std::uint8_t>(0x10 * (c.set + 1));
        EXPECT_EQ(internals::setupCommand().bytes[3], tag);
        EXPECT_EQ(platform::loadU16(entry(5) + hostif::fontEntry::word1), 0x85 | tag << 8);
        EXPECT_EQ(recordBytes()[hostif::device::fontKeyValue + 11], tag);
        EXPECT_EQ(platform::loadU16(recordBytes() + hostif::device::key125), 0x1250 + c.set);
        // Closing gives back the font block, so the next case starts with none held.
        close();
    }
}

// The sub-block sizes are unequal at the front, so an entry placed by the wrong predecessor would
// show a wrong address.
TEST_F(OpenDevice, PlacesSubBlocksFontEntriesAndDrawingOperations) {
    setup.sizes = {0x20, 0x30, 0x40, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x0C};
    ASSERT_EQ(open(0), hostif::openResult::done);
    const platform::Addr block = internals::fontDataBlock();
    ASSERT_NE(block, platform::kNullAddr);
    // Sub-block 3 starts after the first three: 0x20 + 0x30 + 0x40 = 0x90.
    EXPECT_EQ(internals::requestTableB()[3].destination, block + 0x90);
    // The body address skips the two words at the start of the sub-block, four bytes in all, so
    // entry 3 points to 0x90 + 4 = 0x94.
    EXPECT_EQ(platform::loadU32(entry(0) + hostif::fontEntry::body), block + 4);
    EXPECT_EQ(platform::loadU32(entry(3) + hostif::fontEntry::body), block + 0x94);
    // The total is 0x120, so sub-block 12 starts there and sub-block 13 follows its 0x0C bytes at
    // 0x12C.
    const std::uint16_t sum0to11 = 0x20 + 0x30 + 0x40 + 9 * 0x10;
    EXPECT_EQ(recordU32(hostif::device::subBlock12), block + sum0to11);
    EXPECT_EQ(recordU32(hostif::device::subBlock13), block + sum0to11 + 0x0C);

    // Every entry takes its sub-block's two words as the host stored them in the block.
    const std::uint8_t* blockBytes = mh.host.space().resolve(block, internals::fontDataSize());
    // Running offset of sub-block k in the block: 0, 0x20, 0x50, 0x90 and so on.
    std::uint16_t position = 0;
    for (std::size_t k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        for (std::size_t i = 0; i < setup.sizes[k]; ++i) {
            ASSERT_EQ(blockBytes[position + i], device_test::subBlockByte(0, k, i));
        }
        EXPECT_EQ(platform::loadU16(entry(k) + hostif::fontEntry::word0), k | 0x10 << 8);
        EXPECT_EQ(platform::loadU16(entry(k) + hostif::fontEntry::word1), (0x80 + k) | 0x10 << 8);
        // Bytes 4 to 7 and 12 to 15 of each 16-byte entry are not written by openDevice and must
        // still hold the fill.
        EXPECT_TRUE(recordKeeps(hostif::device::fontEntries + 16 * k + 4, 4));
        EXPECT_TRUE(recordKeeps(hostif::device::fontEntries + 16 * k + 12, 4));
        position = static_cast<std::uint16_t>(position + setup.sizes[k]);
    }
    EXPECT_TRUE(recordKeeps(0, 2));

    const driver::OperationAddresses& op = internals::operations();
    EXPECT_EQ(recordU32(hostif::device::drawHSpan), op.drawHSpan);
    EXPECT_EQ(recordU32(hostif::device::drawRect), op.drawRect);
    EXPECT_EQ(recordU32(hostif::device::drawLine), op.drawLine);
    EXPECT_EQ(recordU32(hostif::device::drawVLine), op.drawVLine);
    EXPECT_EQ(recordU32(hostif::device::drawPattern), op.drawPattern);
    EXPECT_EQ(mh.host.space().entryName(recordU32(hostif::device::drawReserved)), "drawReserved");
    EXPECT_EQ(recordBytes()[hostif::device::key10D + 15], 0x0D);
    EXPECT_EQ(platform::loadU16(recordBytes() + hostif::device::key120), 0x1200);
}

// The position is an index into the stored form, length byte included, and the search starts at
// that length byte. That is why a header with length 0 gives position 0. The highest position is
// 8, because the two count bytes then take indexes 8 and 9, the last of the ten.
TEST_F(OpenDevice, CountFieldIsTheFirstZeroOfTheStoredHeader) {
    const struct {
        std::vector<std::uint8_t> stored;
        std::uint16_t countFieldPos;
    } cases[] = {
        {{4, 0x1B, 0x2A, 0, 0, 0, 0, 0, 0, 0}, 3},
        {{0, 0x1B, 0x2A, 0x27, 0, 0, 0, 0, 0, 0}, 0},
        {{9, 0x0D, 0x1B, 0x72, 0x01, 0x1B, 0x2A, 0x27, 0, 0}, 8},
        // A zero at storage index 9 or none at all: a count there would not fit the
        // storage, so the last two bytes are taken as the count.
        {{9, 0x0D, 0x1B, 0x72, 0x01, 0x1B, 0x2A, 0x27, 0x01, 0}, 8},
        {{9, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing_support::toHex(c.stored));
        setup.header0 = c.stored;
        ASSERT_EQ(open(0), hostif::openResult::done);
        EXPECT_EQ(internals::countFieldPos(), c.countFieldPos);
        close();
    }
}

// The first query must return exactly 1. The value 2 is tried as well because the second query
// accepts any non-zero result, so the two checks must not be merged.
TEST_F(OpenDevice, FirstQueryOtherThanOneIsRefusedBeforeAnyAllocation) {
    for (std::uint16_t result : {0, 2}) {
        SCOPED_TRACE(result);
        mh.host.faults().queryResult = [result](int) {
            return std::optional<std::uint16_t>(result);
        };
        mh.host.recordCalls(true);
        // The host is shared by both rounds, so the calls of the round before have to be dropped
        // for the counts to hold.
        mh.host.calls().clear();
        EXPECT_EQ(open(1), hostif::openResult::refused);
        EXPECT_EQ(mh.host.countCalls(HostCall::Service::queryConfig), 1u);
        EXPECT_EQ(mh.host.countCalls(HostCall::Service::allocFar), 0u);
        EXPECT_EQ(internals::fontDataBlock(), platform::kNullAddr);
    }
}

// The allocation comes after the first query, so what that query delivered stays in the module
// after the failure: the summed size and the 24 pins.
TEST_F(OpenDevice, MissingFontBlockSaysNoMemory) {
    mh.host.faults().allocFarFails = [](std::uint32_t) { return true; };
    EXPECT_EQ(open(0), hostif::openResult::noMemory);
    EXPECT_EQ(internals::fontDataBlock(), platform::kNullAddr);
    EXPECT_EQ(internals::fontDataSize(), device_test::fontDataSize(setup));
    EXPECT_EQ(host::DriverCalls(mh.host).pinCount(), 24);
}

TEST_F(OpenDevice, FailedSecondQueryReleasesTheBlockAndWritesNothing) {
    // Queries are numbered from 0, so this fails the second one; an empty optional leaves the
    // other query to the host's normal handling.
    mh.host.faults().queryResult = [](int query) {
        return query == 1 ? std::optional<std::uint16_t>(0) : std::nullopt;
    };
    // A value no header search could yield, so finding it again afterwards shows that the position
    // was not set.
    internals::countFieldPos() = 0x7777;
    mh.host.recordCalls(true);
    EXPECT_EQ(open(0), hostif::openResult::refused);
    EXPECT_EQ(internals::fontDataBlock(), platform::kNullAddr);
    EXPECT_EQ(mh.host.memory().farBlocksHeld(), 0u);
    ASSERT_EQ(mh.host.countCalls(HostCall::Service::freeFar), 1u);
    EXPECT_EQ(internals::countFieldPos(), 0x7777);
    EXPECT_TRUE(recordKeeps(hostif::device::fontEntries, 12 * 16));
    EXPECT_TRUE(recordKeeps(hostif::device::subBlock12, 4));
    EXPECT_TRUE(recordKeeps(hostif::device::subBlock13, 4));
    EXPECT_TRUE(recordKeeps(hostif::device::drawHSpan, 6 * 4));

    // The host already wrote the record fields of requestTableB records 14 to 19.
    EXPECT_EQ(recordBytes()[hostif::device::key109], 0x09);

    // The failed open has already released its block, so a close after it must free nothing. The
    // list is cleared first to leave that earlier release out of the count.
    mh.host.calls().clear();
    close();
    EXPECT_EQ(mh.host.countCalls(HostCall::Service::freeFar), 0u);
    EXPECT_EQ(mh.host.countCalls(HostCall::Service::freeMem), 0u);
}

// Here 2 counts as success, unlike in the first query. The drawLine address shows that openDevice
// went on to complete the record.
TEST_F(OpenDevice, SecondQueryAnyNonZeroResultSucceeds) {
    mh.host.faults().queryResult = [](int query) {
        return query == 1 ? std::optional<std::uint16_t>(2) : std::nullopt;
    };
    EXPECT_EQ(open(0), hostif::openResult::done);
    EXPECT_EQ(recordU32(hostif::device::drawLine), internals::operations().drawLine);
}

TEST_F(OpenDevice, OpeningAgainWithoutCloseReleasesTheEarlierBlock) {
    ASSERT_EQ(open(0), hostif::openResult::done);
    // Taken now because the second open replaces the module's address with that of the new block.
    const platform::Addr first = internals::fontDataBlock();
    mh.host.recordCalls(true);
    ASSERT_EQ(open(1), hostif::openResult::done);
    ASSERT_EQ(mh.host.countCalls(HostCall::Service::freeFar), 1u);
    // The release has to name the first block and its size. The size can be computed from `setup`
    // after the fact because both opens use the same sub-block sizes.
    for (const HostCall& call : mh.host.calls()) {
        if (call.service != HostCall::Service::freeFar) continue;
        EXPECT_EQ(call.arguments[0], first);
        EXPECT_EQ(call.arguments[1], device_test::fontDataSize(setup));
    }
    EXPECT_EQ(mh.host.memory().farBlocksHeld(), 1u);
    close();
    EXPECT_EQ(mh.host.memory().farBlocksHeld(), 0u);
}

}  // namespace
