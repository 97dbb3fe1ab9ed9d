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
                                  const TestPattern& pattern, const FillCall& call) {
    if (path == FillPath::module) {
        RasterHost raster(rowBytes, rows, 1);
        std::memcpy(raster.plane(0), background.data(), background.size());
        raster.drawPattern(call.x, call.y, call.w, call.h, raster.place(pattern),
                           call.ink != 0 ? 1 : 0);
        return raster.planeCopy(0);
    }
    std::vector<std::uint8_t> buffer = background;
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
                                    const TestPattern& p, const FillCall& call) {
    std::vector<std::uint8_t> buffer = background;
    if (p.width == 0 || p.height == 0 || call.y >= rows) return buffer;
    const bool set = static_cast<std::int16_t>(call.ink) > 0;
    for (std::uint32_t j = 0; j < call.h && call.y + j < rows; ++j) {
        for (std::uint32_t k = 0; k < call.w && call.x + k < rowBytes * 8u; ++k) {
            if (!p.covers(k, j)) continue;
            const std::uint32_t x = call.x + k;
            std::uint8_t& byte = buffer[(call.y + j) * rowBytes + x / 8];
            const auto mask = static_cast<std::uint8_t>(0x80u >> (x % 8));
            byte = set ? static_cast<std::uint8_t>(byte | mask)
                       : static_cast<std::uint8_t>(byte & ~mask);
        }
    }
    return buffer;
}

}  // namespace raster_test
