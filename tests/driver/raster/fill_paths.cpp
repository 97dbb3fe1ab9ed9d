/*
 * Runs one pattern fill over a given background by a chosen route and returns the plane's bytes,
 * so that results can be compared byte for byte. runFill goes either through the host's
 * drawPattern or straight to a fill kernel on a copy of the background, while modelFill works out
 * the expected bytes dot by dot.
 */
#include "tests/driver/raster/fill_paths.hpp"

#include <cstring>

#include "driver/raster/pattern_fill.hpp"

namespace raster_test {

std::string pathName(FillPath path) {
    switch (path) {
        case FillPath::module:
            return "module";
        case FillPath::fetchPut:
            return "fetchPut";
        case FillPath::streamed:
            return "streamed";
    }
    return "?";
}

std::vector<std::uint8_t> runFill(FillPath path, std::uint16_t rowBytes, std::uint16_t rows,
                                  const std::vector<std::uint8_t>& background,
                                  const FillPattern& pattern, const FillCall& call) {
    if (path == FillPath::module) {
        RasterHost raster(rowBytes, rows, 1);
        // The background must be no larger than the plane, rowBytes * rows bytes.
        std::memcpy(raster.plane(0), background.data(), background.size());
        raster.drawPattern(call.x, call.y, call.w, call.h, raster.place(pattern),
                           call.ink != 0 ? 1 : 0);
        return raster.planeCopy(0);
    }
    std::vector<std::uint8_t> buffer = background;
    // The band's last row is inclusive, so rows must be at least 1.
    const driver::BandView band{buffer.data(), 0, rows - 1u, rowBytes};
    const driver::PatternRows rowsOfPattern{pattern.bits.data(), pattern.width, pattern.height,
                                            pattern.startRow, pattern.startBit};
    driver::fillPattern(
        band, call.x, call.y, call.w, call.h, rowsOfPattern, call.ink,
        path == FillPath::fetchPut ? driver::FillKernel::fetchPut : driver::FillKernel::streamed);
    return buffer;
}

std::vector<std::uint8_t> modelFill(std::uint16_t rowBytes, std::uint16_t rows,
                                    const std::vector<std::uint8_t>& background,
                                    const FillPattern& p, const FillCall& call) {
    // The kernels' ink sets a dot when positive and clears it otherwise, as colour 1 and
    // colour 0 do in a one-plane strip.
    testing_support::ModelStrip strip(rowBytes, rows, 0, 1, 0);
    // The background goes in first because the fill leaves uncovered dots as they are.
    strip.setPlane(0, background);
    // Ink is read as a signed 16-bit value: 1 sets dots, while 0 and 0xFFFF, which is -1, clear
    // them.
    strip.pattern(call.x, call.y, call.w, call.h, p,
                  static_cast<std::int16_t>(call.ink) > 0 ? 1 : 0);
    return strip.plane(0);
}

}  // namespace raster_test
