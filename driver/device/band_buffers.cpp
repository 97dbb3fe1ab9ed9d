// The band memory: the column buffer and one strip buffer per colour plane, sized to the
// host's free memory; cleared before each strip is drawn and released at the end of the job.
#include <algorithm>
#include <cstring>

#include "driver/base/host_calls.hpp"
#include "driver/base/module_runtime.hpp"
#include "driver/base/module_windows.hpp"
#include "driver/base/output_state.hpp"
#include "driver/device/device_ops.hpp"
#include "interface/host_interface.hpp"
#include "platform/little_endian.hpp"

namespace driver {

namespace {

constexpr std::uint16_t kFailed = 0;

std::uint8_t planeCount() {
    return gState.planeCount[0];
}

std::uint16_t planeBytes() {
    return static_cast<std::uint16_t>(gState.passBytes * gState.passesPerStrip);
}

void releasePlane(std::size_t i, std::uint16_t size) {
    host::freeMem(gState.planeBuffer[i], size);
    gState.planeBuffer[i] = 0;
}

// Releases every strip buffer held, plane 0 first. Every held entry is released whatever
// planeCount says now, so that no buffer outlives the job.
void releaseAllPlanes() {
    const std::uint16_t size = planeBytes();
    for (std::size_t i = 0; i < kMaxPlanes; ++i) {
        if (!platform::isNone(gState.planeBuffer[i])) releasePlane(i, size);
    }
}

// The geometry the buffers need: a pass of 1 to 65,535 bytes, no more planes than there are
// buffers, and a column buffer that holds a whole converted pass.
bool geometryFits() {
    const std::uint32_t passBytes = std::uint32_t{gState.rowBytes} * gState.pinCount;
    return passBytes != 0 && passBytes <= hostif::kMaxBlockBytes && planeCount() <= kMaxPlanes &&
           gState.columnBufferSize >= passBytes;
}

// One attempt per strip height, from passesPerStrip down to one pass; true when every plane
// got its buffer. A failed attempt releases what it took before the next one.
bool allocatePlanes() {
    for (; gState.passesPerStrip != 0; --gState.passesPerStrip) {
        const std::uint16_t size = planeBytes();
        std::size_t held = 0;
        for (; held < planeCount(); ++held) {
            const MemHandle handle = host::allocMem(size, static_cast<std::uint16_t>(held));
            if (platform::isNone(handle)) break;
            gState.planeBuffer[held] = handle;
        }
        if (held == planeCount()) return true;
        while (held-- > 0) releasePlane(held, size);  // plane i - 1 down to plane 0
    }
    return false;
}

}  // namespace

std::uint16_t allocBands(std::uint16_t totalPasses, MemHandle deviceRecord) {
    // Called again without closeDevice: the strip buffers held are released with the size
    // they were taken with, and the strip is sized afresh for this page.
    if (!platform::isNone(gState.planeBuffer[0])) {
        releaseAllPlanes();
        gState.passesPerStrip = 0;
    }
    gState.passBytes = static_cast<std::uint16_t>(gState.rowBytes * gState.pinCount);
    if (!geometryFits()) return kFailed;

    if (platform::isNone(gState.columnBuffer)) {
        const MemHandle handle = host::allocMem(gState.columnBufferSize, 0);
        if (platform::isNone(handle)) return kFailed;
        gState.columnBuffer = handle;
    }
    if (planeCount() == 0) return kFailed;

    if (gState.passesPerStrip == 0) {
        const std::uint16_t available = host::memAvailable();
        if (available < gState.passBytes) return kFailed;
        gState.passesPerStrip = std::min<std::uint16_t>(available / gState.passBytes, totalPasses);
    }
    if (!allocatePlanes()) return kFailed;

    gState.passesLeftOnPage = totalPasses;
    gState.outputState = static_cast<std::uint8_t>(OutputState::startStrip);

    const Addr record = host::mapAndPoint(deviceRecord, window::record);
    gState.rowsPerStrip = static_cast<std::uint16_t>(gState.pinCount * gState.passesPerStrip);
    platform::storeU16(resolve(platform::addOffset(record, hostif::device::stripHeight), 2),
                       gState.rowsPerStrip);
    gState.drawTarget = gState.planeBuffer[0];

    const std::uint32_t strips =
        (std::uint32_t{totalPasses} + gState.passesPerStrip - 1) / gState.passesPerStrip;
    return static_cast<std::uint16_t>(strips);
}

void clearBands() {
    if (platform::isNone(gState.planeBuffer[0])) return;  // no strip buffers to clear
    const std::uint16_t size = planeBytes();
    const std::size_t planes = std::min<std::size_t>(planeCount(), kMaxPlanes);
    for (std::size_t i = 0; i < planes; ++i) {
        const Addr buffer = host::mapAndPoint(gState.planeBuffer[i], window::bands);
        std::memset(resolve(buffer, size), 0, size);
    }
}

void closeDevice() {
    if (!platform::isNone(gState.columnBuffer)) {
        host::freeMem(gState.columnBuffer, gState.columnBufferSize);
        gState.columnBuffer = 0;
    }
    if (!platform::isNone(gState.planeBuffer[0])) releaseAllPlanes();
    if (gState.fontDataBlock != platform::kNullAddr) {
        host::freeFar(gState.fontDataBlock, gState.fontDataSize);
        gState.fontDataBlock = platform::kNullAddr;
    }
    gState.passesPerStrip = 0;
}

}  // namespace driver
