// A per-dot reference model of what the drawing operations produce on a whole page, written
// from the rules rather than from the module's byte-wise code: every dot is set one at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/driver/raster/raster_host.hpp"

namespace raster_test {

struct Dot {
    std::uint32_t x;
    std::uint32_t y;
    bool operator==(const Dot&) const = default;
};

// The dots a line visits, in order: the Bresenham walk, end point excluded.
std::vector<Dot> lineWalk(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1);

// A page of `planes` colour planes drawn strip by strip: vertical runs, spans, rectangles and
// lines are given to every strip and so show whole; a pattern fill shows only in the strip
// holding its first row. Dots past a row's end are dropped.
class ModelPage {
  public:
    ModelPage(std::uint16_t rowBytes, std::uint16_t rowsPerStrip, std::uint32_t strips,
              unsigned planes);

    std::uint32_t rows() const { return rows_; }
    bool dot(unsigned plane, std::uint32_t x, std::uint32_t y) const;
    void fill(std::uint8_t value);

    void vline(std::uint16_t x, std::uint16_t y, std::uint16_t length, std::uint16_t colour);
    void hspan(std::uint16_t x, std::uint16_t y, std::uint16_t length, std::uint16_t colour);
    void rect(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
              std::uint16_t colour);
    void line(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1,
              std::uint16_t colour);
    void pattern(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
                 const TestPattern& pattern, std::uint16_t colour);

    // Empty when strip `strip` of the host's buffers equals the model's rows, else the first
    // difference.
    std::string compareStrip(RasterHost& raster, std::uint16_t strip) const;

  private:
    void put(unsigned plane, std::uint32_t x, std::uint32_t y, bool set);
    template <class DotFn>
    void eachPlane(std::uint16_t colour, DotFn dots);

    std::uint16_t rowBytes_;
    std::uint16_t rowsPerStrip_;
    std::uint32_t rows_;
    std::vector<std::vector<bool>> planes_;
};

}  // namespace raster_test
