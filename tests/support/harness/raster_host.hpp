// The real host and module set up for drawing, as allocBands leaves them: one plane buffer per
// colour plane from the host's memory manager, and the strip geometry in the module's state.
// The drawing tests and the drawing benchmarks share it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/address.hpp"
#include "tests/support/harness/dot_model.hpp"
#include "tests/support/harness/module_harness.hpp"

namespace testing_support {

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
    platform::Addr place(const FillPattern& pattern);

    HostWithModule<host::MemorySink> mh;

  private:
    std::uint16_t rowBytes_;
    std::uint16_t rowsPerStrip_;
};

// Empty when strip `strip` of the host's buffers holds the model's rows, else the first
// difference.
std::string compareStrip(const ModelPage& model, RasterHost& raster, std::uint16_t strip);

}  // namespace testing_support
