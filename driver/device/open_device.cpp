// openDevice: reads the printer's configuration through the two request tables, fills the
// font data block and writes the font entries and drawing operations into the DeviceRecord.
#include <algorithm>

#include "driver/base/host_calls.hpp"
#include "driver/base/module_runtime.hpp"
#include "driver/base/module_windows.hpp"
#include "driver/device/device_ops.hpp"
#include "interface/host_interface.hpp"
#include "platform/little_endian.hpp"

namespace driver {

namespace {

// Record k of requestTableB for k below this receives font sub-block k.
constexpr std::size_t kSubBlockRequests = kFontSubBlocks;

// The count field's two bytes must both lie in the 10-byte storage, so it starts at 8 at
// the latest. A header with no zero byte before that has no count field of its own; the
// module then takes its last two storage bytes as the count, which keeps every later write
// of the count inside the header.
constexpr std::uint16_t kLastCountFieldPos = sizeof(CountedCommand) - 2;

std::uint16_t findCountFieldPos(const CountedCommand& header) {
    for (std::uint16_t index = 0; index <= kLastCountFieldPos; ++index) {
        if (header.bytes[index] == 0) return index;
    }
    return kLastCountFieldPos;
}

void loadKeys(ConfigRequest* table, const std::uint16_t* keys, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) table[k].key = keys[k];
}

// P(k): where font sub-block k begins, as a 16-bit offset from the start of the block.
std::uint16_t subBlockPosition(std::size_t k) {
    std::uint16_t position = 0;
    for (std::size_t i = 0; i < k; ++i) {
        position = static_cast<std::uint16_t>(position + gState.fontBlockSizes[i]);
    }
    return position;
}

void setFontDestinations(Addr deviceRecord) {
    for (std::size_t k = 0; k < kSubBlockRequests; ++k) {
        gState.requestTableB[k].destination =
            platform::addOffset(gState.fontDataBlock, subBlockPosition(k));
    }
    namespace d = hostif::device;
    const std::size_t recordFields[] = {d::fontKeyValue, d::key109, d::key10B,
                                        d::key10D,       d::key120, d::key125};
    std::size_t k = kSubBlockRequests;
    for (std::size_t field : recordFields) {
        gState.requestTableB[k++].destination =
            platform::addOffset(deviceRecord, static_cast<std::uint16_t>(field));
    }
}

// Font entries 0 to 11 take the two leading words of their sub-block and the address of the
// rest; the record also gets the start addresses of sub-blocks 12 and 13.
void writeFontEntries(std::uint8_t* record) {
    // The range read: up to the fourth byte of the sub-block that lies furthest in.
    std::uint32_t readEnd = 0;
    for (std::size_t k = 0; k < kFontEntries; ++k) {
        readEnd = std::max<std::uint32_t>(readEnd, subBlockPosition(k) + 4u);
    }
    const std::uint8_t* block = resolve(gState.fontDataBlock, readEnd);
    for (std::size_t k = 0; k < kFontEntries; ++k) {
        const std::uint16_t position = subBlockPosition(k);
        std::uint8_t* entry =
            record + hostif::device::fontEntries + k * hostif::device::fontEntryBytes;
        platform::storeU16(entry + hostif::fontEntry::word0, platform::loadU16(block + position));
        platform::storeU16(entry + hostif::fontEntry::word1,
                           platform::loadU16(block + position + 2));
        platform::storeU32(
            entry + hostif::fontEntry::body,
            platform::addOffset(gState.fontDataBlock, static_cast<std::uint16_t>(position + 4)));
    }
    platform::storeU32(record + hostif::device::subBlock12,
                       platform::addOffset(gState.fontDataBlock, subBlockPosition(12)));
    platform::storeU32(record + hostif::device::subBlock13,
                       platform::addOffset(gState.fontDataBlock, subBlockPosition(13)));
}

void writeDrawingOperations(std::uint8_t* record) {
    const OperationAddresses& op = gLink.operations;
    namespace d = hostif::device;
    platform::storeU32(record + d::drawHSpan, op.drawHSpan);
    platform::storeU32(record + d::drawRect, op.drawRect);
    platform::storeU32(record + d::drawLine, op.drawLine);
    platform::storeU32(record + d::drawVLine, op.drawVLine);
    platform::storeU32(record + d::drawPattern, op.drawPattern);
    platform::storeU32(record + d::drawReserved, op.drawReserved);
}

}  // namespace

std::uint16_t openDevice(std::uint16_t variant, MemHandle deviceRecord) {
    const MemHandle printerData = host::printerDataHandle();
    const bool firstKeySet = variant == 0;

    // A host that opens the device again without closing it would lose the block it holds;
    // the size it was taken with is kept here, before the query overwrites fontDataSize.
    const Addr heldBlock = gState.fontDataBlock;
    const std::uint32_t heldBlockSize = gState.fontDataSize;

    loadKeys(gState.requestTableA, firstKeySet ? gState.keyListA0 : gState.keyListA1, kRequestsA);
    if (host::queryConfig(printerData, stateAddress(gState.requestTableA)) != 1) {
        return hostif::openResult::refused;
    }

    if (heldBlock != platform::kNullAddr) host::freeFar(heldBlock, heldBlockSize);
    gState.fontDataBlock = host::allocFar(gState.fontDataSize);
    if (gState.fontDataBlock == platform::kNullAddr) return hostif::openResult::noMemory;

    loadKeys(gState.requestTableB, firstKeySet ? gState.keyListB0 : gState.keyListB1, kRequestsB);
    // Its window keeps showing the record across the query: the host writes six of its fields
    // through these addresses, and the module writes the rest through the same one.
    const Addr record = host::mapAndPoint(deviceRecord, window::record);
    setFontDestinations(record);
    if (host::queryConfig(printerData, stateAddress(gState.requestTableB)) == 0) {
        host::freeFar(gState.fontDataBlock, gState.fontDataSize);
        gState.fontDataBlock = platform::kNullAddr;
        return hostif::openResult::refused;
    }

    gState.countFieldPos = findCountFieldPos(gState.passHeader);
    std::uint8_t* recordBytes = resolve(record, hostif::device::minimumBytes);
    writeFontEntries(recordBytes);
    writeDrawingOperations(recordBytes);
    return hostif::openResult::done;
}

}  // namespace driver
