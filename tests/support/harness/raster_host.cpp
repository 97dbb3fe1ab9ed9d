/*
 * Draws through the module's own operations into real plane buffers and compares the result with
 * the dot model. The constructor writes the strip geometry and buffer handles straight into the
 * module's state, which the later calls rely on. A caller picks a strip, fills the planes, draws,
 * and then compares that strip; the comparison neither selects a strip nor draws.
 */
#include "tests/support/harness/raster_host.hpp"

#include <cstring>
#include <sstream>

#include "host/runtime/driver_calls.hpp"
#include "interface/host_interface.hpp"
#include "platform/little_endian.hpp"
#include "tests/support/harness/module_internals.hpp"

namespace testing_support {

RasterHost::RasterHost(std::uint16_t rowBytes, std::uint16_t rowsPerStrip, unsigned planes)
    : mh(Load::inProcess), rowBytes_(rowBytes), rowsPerStrip_(rowsPerStrip) {
    host::DriverCalls driver(mh.host);
    driver.setRowBytes(rowBytes);
    driver.setStripIndex(0);
    internals::rowsPerStrip() = rowsPerStrip;
    // fillPlanes takes its loop bound from this field, so it must match the number of buffers
    // allocated below.
    internals::planeCount() = static_cast<std::uint8_t>(planes);
    for (unsigned i = 0; i < planes; ++i) {
        // The size is passed as 16 bits, so rowBytes * rowsPerStrip has to stay within 65535; 100
        // bytes by 48 rows asks for 4800.
        internals::planeBuffer(i) =
            mh.host.allocMem(hostif::kAllocFlags, static_cast<std::uint16_t>(planeBytes()),
                             static_cast<std::uint16_t>(i));
    }
    internals::drawTarget() = internals::planeBuffer(0);
}

void RasterHost::setStrip(std::uint16_t index) {
    host::DriverCalls(mh.host).setStripIndex(index);
}

void RasterHost::fillPlanes(std::uint8_t value) {
    for (unsigned i = 0; i < internals::planeCount(); ++i) {
        std::memset(plane(i), value, planeBytes());
    }
}

std::uint8_t* RasterHost::plane(unsigned index) {
    // Resolved anew on each call from the handle in the module's state, with the whole plane as
    // the requested length.
    return mh.host.resolveHandle(internals::planeBuffer(index), planeBytes());
}

std::vector<std::uint8_t> RasterHost::planeCopy(unsigned index) {
    const std::uint8_t* bytes = plane(index);
    return {bytes, bytes + planeBytes()};
}

bool RasterHost::dot(unsigned index, std::uint32_t x, std::uint32_t bufferRow) {
    // The leftmost dot of a byte is its top bit: with 4-byte rows, dot (10, 2) is in byte 2 * 4 +
    // 1 = 9, shifted down by 7 - 2 = 5.
    return (plane(index)[bufferRow * rowBytes_ + x / 8] >> (7 - x % 8)) & 1;
}

void RasterHost::drawHSpan(std::uint16_t x, std::uint16_t y, std::uint16_t length,
                           std::uint16_t colour) {
    mh.host.space().invoke<hostif::DrawHSpanFn>(internals::operations().drawHSpan, x, y, length,
                                                colour);
}

void RasterHost::drawVLine(std::uint16_t x, std::uint16_t y, std::uint16_t length,
                           std::uint16_t colour) {
    mh.host.space().invoke<hostif::DrawVLineFn>(internals::operations().drawVLine, x, y, length,
                                                colour);
}

void RasterHost::drawRect(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
                          std::uint16_t colour) {
    mh.host.space().invoke<hostif::DrawRectFn>(internals::operations().drawRect, x, y, w, h,
                                               colour);
}

void RasterHost::drawLine(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1,
                          std::uint16_t colour) {
    mh.host.space().invoke<hostif::DrawLineFn>(internals::operations().drawLine, x0, y0, x1, y1,
                                               colour);
}

void RasterHost::drawPattern(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
                             platform::Addr pattern, std::uint16_t colour) {
    mh.host.space().invoke<hostif::DrawPatternFn>(internals::operations().drawPattern, x, y, w, h,
                                                  pattern, colour);
}

platform::Addr RasterHost::place(const FillPattern& pattern) {
    return placePattern(mh.host, pattern);
}

std::string compareStrip(const ModelPage& model, RasterHost& raster, std::uint16_t strip) {
    const std::uint32_t top = std::uint32_t{strip} * model.rowsPerStrip();
    for (unsigned plane = 0; plane < model.planes(); ++plane) {
        // The second condition stops at the page's end: with 48 rows per strip and a page of 60,
        // strip 1 has top 48 and compares only buffer rows 0 to 11.
        for (std::uint32_t r = 0; r < model.rowsPerStrip() && top + r < model.rows(); ++r) {
            for (std::uint32_t x = 0; x < model.rowBytes() * 8u; ++x) {
                const bool want = model.dot(plane, x, top + r);
                if (raster.dot(plane, x, r) != want) {
                    std::ostringstream text;
                    // The two bits differ here, so !want is what the buffer holds.
                    text << "plane " << plane << " strip " << strip << ": dot (" << x << ", "
                         << top + r << ") is " << !want << ", model " << want;
                    return text.str();
                }
            }
        }
    }
    return {};
}

}  // namespace testing_support
