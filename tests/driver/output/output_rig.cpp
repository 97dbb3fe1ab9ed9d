/*
 * Brings a loaded module straight to the point where a strip can be converted and printed, without
 * opening a device. The constructor writes geometry, buffers and commands into the module's state;
 * tests then set dots in the plane buffers, run the output calls and read back the column buffer
 * or the sink. The free functions convert between a command's stored form, with its length byte,
 * and the bytes that are sent.
 */
#include "tests/driver/output/output_rig.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "host/runtime/driver_calls.hpp"
#include "interface/host_interface.hpp"
#include "tests/support/harness/module_internals.hpp"

namespace internals = testing_support::internals;

namespace output_test {

OutputRig::OutputRig(Geometry g)
    : geometry(g), passBytes(static_cast<std::uint16_t>(g.rowBytes * g.pins)) {
    internals::pinCount() = g.pins;
    host::DriverCalls(mh.host).setRowBytes(g.rowBytes);
    internals::passBytes() = passBytes;
    internals::passesPerStrip() = g.passesPerStrip;
    internals::rowsPerStrip() = static_cast<std::uint16_t>(g.pins * g.passesPerStrip);
    internals::planeCount() = g.planes;
    const auto planeBytes = static_cast<std::uint16_t>(passBytes * g.passesPerStrip);
    // The plane count above is stored as given, but buffers are allocated for kMaxPlanes at most,
    // which keeps the index in range.
    for (std::uint8_t i = 0; i < std::min<std::size_t>(g.planes, driver::kMaxPlanes); ++i) {
        internals::planeBuffer(i) = mh.host.allocMem(hostif::kAllocFlags, planeBytes, i);
    }
    // Exactly one pass long, so that a conversion reaching past it faults.
    internals::columnBufferSize() = passBytes;
    internals::columnBuffer() = mh.host.allocMem(hostif::kAllocFlags, passBytes, 0);
    storeCommand(internals::passHeader().bytes, kHeader);
    internals::countFieldPos() = kCountFieldPos;
    storeCommand(internals::advanceCommand().bytes, kAdvance);
    storeCommand(internals::setupCommand().bytes, kSetup);
    internals::passesLeftOnPage() = g.passesOnPage;
    internals::setOutputState(internals::OutputState::startStrip);
}

void OutputRig::setDot(std::uint8_t plane, std::uint16_t pass, std::uint16_t row, std::uint16_t x) {
    // Rows follow one another within a pass, and the leftmost dot is the top bit. With 24 pins and
    // 2-byte rows, pass 1, row 2, x 11 gives 48 + 4 + 1 = 53 and mask 0x10.
    const std::uint32_t at = std::uint32_t{pass} * passBytes + row * geometry.rowBytes + x / 8;
    *mh.host.resolveHandle(internals::planeBuffer(plane) + at, 1) |=
        static_cast<std::uint8_t>(0x80 >> (x % 8));
}

Bytes OutputRig::columns(std::uint16_t length) {
    const std::uint8_t* bytes = mh.host.resolveHandle(internals::columnBuffer(), length);
    return {bytes, bytes + length};
}

std::uint16_t OutputRig::printStrip() {
    return mh.callSlot<hostif::PrintStripFn>(hostif::slot::printStrip);
}

std::uint16_t OutputRig::beginGraphics(std::uint16_t trailerByte) {
    return mh.callSlot<hostif::BeginGraphicsFn>(hostif::slot::beginGraphics, trailerByte);
}

// Clears the field first so no bytes of a longer command remain. `stored` may hold ten bytes at
// most.
void storeCommand(std::uint8_t (&field)[10], const Bytes& stored) {
    std::memset(field, 0, sizeof field);
    std::copy(stored.begin(), stored.end(), field);
}

Bytes sent(const Bytes& stored) {
    return {stored.begin() + 1, stored.begin() + 1 + stored[0]};
}

// The position counts the length byte, which the sent form lacks, hence one less here. A count of
// 300 puts 0x2C at index 3 and 0x01 at index 4.
Bytes header(std::uint16_t count) {
    Bytes bytes = sent(kHeader);
    bytes[kCountFieldPos - 1] = static_cast<std::uint8_t>(count);
    bytes[kCountFieldPos] = static_cast<std::uint8_t>(count >> 8);
    return bytes;
}

}  // namespace output_test
