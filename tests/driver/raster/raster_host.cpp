/*
 * Sets up the driver's global state as one strip with its plane buffers, then calls the drawing
 * operations through the driver's own operation table. The constructor must run first, since it
 * writes the strip geometry and allocates the buffers that the other methods reach through their
 * handles. Tests fill the planes, draw, and read the result back as bytes or single dots. Because
 * the state is global, a second host built while one is in use takes over its geometry and
 * buffers.
 */
#include "tests/driver/raster/raster_host.hpp"

#include <cstring>

#include "driver/base/module_runtime.hpp"
#include "interface/host_interface.hpp"
#include "platform/little_endian.hpp"

namespace raster_test {

// The count must fit the driver's planeBuffer array, and a plane's size must fit 16 bits, because
// it is cast down for the allocation.
RasterHost::RasterHost(std::uint16_t rowBytes, std::uint16_t rowsPerStrip, unsigned planes)
    : mh(testing_support::Load::inProcess), rowBytes_(rowBytes), rowsPerStrip_(rowsPerStrip) {
    driver::gState.rowBytes = rowBytes;
    driver::gState.rowsPerStrip = rowsPerStrip;
    driver::gState.stripIndex = 0;
    driver::gState.planeCount[0] = static_cast<std::uint8_t>(planes);
    for (unsigned i = 0; i < planes; ++i) {
        driver::gState.planeBuffer[i] =
            mh.host.allocMem(hostif::kAllocFlags, static_cast<std::uint16_t>(planeBytes()),
                             static_cast<std::uint16_t>(i));
    }
    driver::gState.drawTarget = driver::gState.planeBuffer[0];
}

// Changes the index alone; the planes keep the dots drawn for the strip before.
void RasterHost::setStrip(std::uint16_t index) {
    driver::gState.stripIndex = index;
}

void RasterHost::fillPlanes(std::uint8_t value) {
    // The count is read from the driver state, so a test that changes it there also changes which
    // planes are filled.
    for (unsigned i = 0; i < driver::gState.planeCount[0]; ++i) {
        std::memset(plane(i), value, planeBytes());
    }
}

std::uint8_t* RasterHost::plane(unsigned index) {
    // The handle is looked up on every call, so a test that replaces it in the driver state gets
    // the new buffer.
    return mh.host.resolveHandle(driver::gState.planeBuffer[index], planeBytes());
}

// The bytes are copied out, so later drawing does not alter a result already taken.
std::vector<std::uint8_t> RasterHost::planeCopy(unsigned index) {
    const std::uint8_t* bytes = plane(index);
    return {bytes, bytes + planeBytes()};
}

// Bit 7 is the leftmost dot: x = 10 reads byte 1 shifted right by 7 - 2 = 5. The row counts from
// the top of the buffer, and neither coordinate is checked.
bool RasterHost::dot(unsigned index, std::uint32_t x, std::uint32_t bufferRow) {
    return (plane(index)[bufferRow * rowBytes_ + x / 8] >> (7 - x % 8)) & 1;
}

// Like the four wrappers below, this calls whatever entry the table holds; the function type given
// to invoke fixes the argument types and order.
void RasterHost::drawHSpan(std::uint16_t x, std::uint16_t y, std::uint16_t length,
                           std::uint16_t colour) {
    mh.host.space().invoke<hostif::DrawHSpanFn>(driver::gLink.operations.drawHSpan, x, y, length,
                                                colour);
}

void RasterHost::drawVLine(std::uint16_t x, std::uint16_t y, std::uint16_t length,
                           std::uint16_t colour) {
    mh.host.space().invoke<hostif::DrawVLineFn>(driver::gLink.operations.drawVLine, x, y, length,
                                                colour);
}

void RasterHost::drawRect(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
                          std::uint16_t colour) {
    mh.host.space().invoke<hostif::DrawRectFn>(driver::gLink.operations.drawRect, x, y, w, h,
                                               colour);
}

void RasterHost::drawLine(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1,
                          std::uint16_t colour) {
    mh.host.space().invoke<hostif::DrawLineFn>(driver::gLink.operations.drawLine, x0, y0, x1, y1,
                                               colour);
}

// The pattern is the address of a descriptor in the host's memory, such as place returns.
void RasterHost::drawPattern(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
                             platform::Addr pattern, std::uint16_t colour) {
    mh.host.space().invoke<hostif::DrawPatternFn>(driver::gLink.operations.drawPattern, x, y, w, h,
                                                  pattern, colour);
}

// Descriptor and rows share one block, with the rows directly after the descriptor.
platform::Addr RasterHost::place(const TestPattern& pattern) {
    namespace desc = hostif::patternDesc;
    const auto size = static_cast<std::uint16_t>(desc::bytes + pattern.bits.size());
    const platform::Addr record = mh.host.allocateScratch(size);
    std::uint8_t* bytes = mh.host.scratch(record, size);
    // This has to come before the stores, which overwrite the fields in use.
    std::memset(bytes, 0xEE, desc::bytes);  // the bytes the module does not read
    platform::storeU16(bytes + desc::height, pattern.height);
    platform::storeU16(bytes + desc::width, pattern.width);
    // The descriptor refers to its rows by address, so a test can point this field elsewhere
    // without moving the record.
    platform::storeU32(bytes + desc::bits, platform::addOffset(record, desc::bytes));
    platform::storeU16(bytes + desc::startRow, pattern.startRow);
    platform::storeU16(bytes + desc::startBit, pattern.startBit);
    // An empty vector may return a null data pointer, which memcpy does not allow even for zero
    // bytes.
    if (!pattern.bits.empty()) {
        std::memcpy(bytes + desc::bytes, pattern.bits.data(), pattern.bits.size());
    }
    return record;
}

}  // namespace raster_test
