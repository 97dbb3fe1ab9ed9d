// The real host and module set up for drawing, as allocBands leaves them: one plane buffer per
// colour plane from the host's memory manager, and the strip geometry in the module's state.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/address.hpp"
#include "tests/support/module_host.hpp"

namespace raster_test {

// A pattern as the host describes it to drawPattern.
struct TestPattern {
    // Rows of zero bits unless `rows` gives them.
    TestPattern(std::uint16_t width, std::uint16_t height, std::uint16_t startRow = 0,
                std::uint16_t startBit = 0, std::vector<std::uint8_t> rows = {})
        : width(width),
          height(height),
          startRow(startRow),
          startBit(startBit),
          bits(std::move(rows)) {
        if (bits.empty()) bits.assign(stride() * height, 0);
    }

    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t startRow;
    std::uint16_t startBit;
    std::vector<std::uint8_t> bits;  // rows of (width + 7) / 8 bytes

    std::uint32_t stride() const { return (width + 7u) / 8u; }
    bool bit(std::uint32_t column, std::uint32_t row) const {
        return (bits[row * stride() + column / 8] >> (7 - column % 8)) & 1;
    }
    // Whether dot k of fill row j is under a 1 bit: column (startBit + k) mod width of row
    // (startRow + j) mod height.
    bool covers(std::uint32_t k, std::uint32_t j) const {
        return bit((startBit + k) % width, (startRow + j) % height);
    }
};

class RasterHost {
  public:
    RasterHost(std::uint16_t rowBytes, std::uint16_t rowsPerStrip, unsigned planes = 1);

    void setStrip(std::uint16_t index);
    void fillPlanes(std::uint8_t value);
    std::uint8_t* plane(unsigned index);
    std::uint32_t planeBytes() const { return std::uint32_t{rowBytes_} * rowsPerStrip_; }
    std::vector<std::uint8_t> planeCopy(unsigned index);
    bool dot(unsigned plane, std::uint32_t x, std::uint32_t bufferRow);

    // The DeviceRecord operations, called through their code addresses.
    void drawHSpan(std::uint16_t x, std::uint16_t y, std::uint16_t length, std::uint16_t colour);
    void drawVLine(std::uint16_t x, std::uint16_t y, std::uint16_t length, std::uint16_t colour);
    void drawRect(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
                  std::uint16_t colour);
    void drawLine(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1,
                  std::uint16_t colour);
    void drawPattern(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
                     platform::Addr pattern, std::uint16_t colour);
    // A PatternDesc with its rows behind it, in host memory.
    platform::Addr place(const TestPattern& pattern);

    testing_support::ModuleHost mh;

  private:
    std::uint16_t rowBytes_;
    std::uint16_t rowsPerStrip_;
};

}  // namespace raster_test
