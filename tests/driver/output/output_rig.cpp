#include "tests/driver/output/output_rig.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "driver/base/module_state.hpp"
#include "interface/host_interface.hpp"

namespace output_test {

OutputRig::OutputRig(Geometry g)
    : geometry(g), passBytes(static_cast<std::uint16_t>(g.rowBytes * g.pins)) {
    driver::ModuleState& s = driver::gState;
    s.pinCount = g.pins;
    s.rowBytes = g.rowBytes;
    s.passBytes = passBytes;
    s.passesPerStrip = g.passesPerStrip;
    s.rowsPerStrip = static_cast<std::uint16_t>(g.pins * g.passesPerStrip);
    s.planeCount[0] = g.planes;
    const auto planeBytes = static_cast<std::uint16_t>(passBytes * g.passesPerStrip);
    for (std::uint8_t i = 0; i < std::min<std::size_t>(g.planes, driver::kMaxPlanes); ++i) {
        s.planeBuffer[i] = mh.host.allocMem(hostif::kAllocFlags, planeBytes, i);
    }
    // Exactly one pass long, so that a conversion reaching past it faults.
    s.columnBufferSize = passBytes;
    s.columnBuffer = mh.host.allocMem(hostif::kAllocFlags, passBytes, 0);
    storeCommand(s.passHeader.bytes, kHeader);
    s.countFieldPos = kCountFieldPos;
    storeCommand(s.advanceCommand.bytes, kAdvance);
    storeCommand(s.setupCommand.bytes, kSetup);
    s.passesLeftOnPage = g.passesOnPage;
    s.outputState = 6;
}

void OutputRig::setDot(std::uint8_t plane, std::uint16_t pass, std::uint16_t row, std::uint16_t x) {
    const std::uint32_t at = std::uint32_t{pass} * passBytes + row * geometry.rowBytes + x / 8;
    *mh.host.resolveHandle(driver::gState.planeBuffer[plane] + at, 1) |=
        static_cast<std::uint8_t>(0x80 >> (x % 8));
}

Bytes OutputRig::columns(std::uint16_t length) {
    const std::uint8_t* bytes = mh.host.resolveHandle(driver::gState.columnBuffer, length);
    return {bytes, bytes + length};
}

std::uint16_t OutputRig::printStrip() {
    return mh.callSlot<hostif::PrintStripFn>(hostif::slot::printStrip);
}

std::uint16_t OutputRig::beginGraphics(std::uint16_t trailerByte) {
    return mh.callSlot<hostif::BeginGraphicsFn>(hostif::slot::beginGraphics, trailerByte);
}

void storeCommand(std::uint8_t (&field)[10], const Bytes& stored) {
    std::memset(field, 0, sizeof field);
    std::copy(stored.begin(), stored.end(), field);
}

Bytes sent(const Bytes& stored) {
    return {stored.begin() + 1, stored.begin() + 1 + stored[0]};
}

Bytes header(std::uint16_t count) {
    Bytes bytes = sent(kHeader);
    bytes[kCountFieldPos - 1] = static_cast<std::uint8_t>(count);
    bytes[kCountFieldPos] = static_cast<std::uint8_t>(count >> 8);
    return bytes;
}

}  // namespace output_test
