// A dot-by-dot model of what the drawing operations leave in the plane buffers, written from
// the drawing rules rather than from the module's byte-wise code: every dot is set one at a
// time. The tests compare the module's strips with it, and the drawing operations' fuzz target
// its one strip. Each figure is clipped to a strip's rows and a row's dots before any dot is
// set, so that arguments of any size cost no more than the dots they reach.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "host/runtime/host.hpp"
#include "platform/address.hpp"

namespace testing_support {

// A tiling pattern as the host describes it to drawPattern.
struct FillPattern {
    // Rows of zero bits unless `rows` gives them.
    FillPattern(std::uint16_t width, std::uint16_t height, std::uint16_t startRow = 0,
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

// The pattern's PatternDesc with its rows right behind it, in the host's scratch memory; the
// descriptor's bytes the module does not read hold 0xEE.
platform::Addr placePattern(host::Host& host, const FillPattern& pattern);

struct Dot {
    std::uint32_t x;
    std::uint32_t y;
    bool operator==(const Dot&) const = default;
};

// Visits the dots of a line in order: the Bresenham walk from (x0, y0) towards (x1, y1), end
// point excluded, max(|dx|, |dy|) dots, the minor axis stepping when the error term is not
// negative.
template <class Visit>
void walkLine(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1, Visit visit) {
    const long dx = x1 > x0 ? long{x1} - x0 : long{x0} - x1;
    const long dy = y1 > y0 ? long{y1} - y0 : long{y0} - y1;
    const long sx = x1 > x0 ? 1 : (x1 < x0 ? -1 : 0);
    const long sy = y1 > y0 ? 1 : (y1 < y0 ? -1 : 0);
    const bool steep = dy > dx;
    const long major = steep ? dy : dx;
    const long minor = steep ? dx : dy;
    long err = 2 * minor - major;
    long x = x0;
    long y = y0;
    for (long i = 0; i < major; ++i) {
        visit(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        if (err >= 0) {
            (steep ? x : y) += steep ? sx : sy;
            err -= 2 * major;
        }
        (steep ? y : x) += steep ? sy : sx;
        err += 2 * minor;
    }
}

// The dots a line visits, in order.
std::vector<Dot> lineWalk(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1);

// One strip of every colour plane of a page drawn in strips of `rowsPerStrip` rows, each
// buffer row `rowBytes` long. A colour sets or clears each plane's dot by its bit for that
// plane; dots past a row's end or below page row 0xFFFF are dropped.
class ModelStrip {
  public:
    ModelStrip(std::uint16_t rowBytes, std::uint16_t rowsPerStrip, std::uint16_t stripIndex,
               unsigned planes, std::uint8_t background);

    const std::vector<std::uint8_t>& plane(unsigned index) const { return planes_[index]; }
    // Replaces a plane's bytes, `bytes` as long as the plane.
    void setPlane(unsigned index, std::vector<std::uint8_t> bytes);
    void fill(std::uint8_t value);
    bool dot(unsigned plane, std::uint32_t x, std::uint32_t bufferRow) const;

    // Spans are rectangles one row high, vertical runs rectangles one dot wide.
    void rect(std::uint16_t x, std::uint16_t y, std::uint32_t w, std::uint32_t h,
              std::uint16_t colour);
    void line(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1,
              std::uint16_t colour);
    // Drawn only when its first row lies in the strip; its later rows end at the strip's end.
    void pattern(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
                 const FillPattern& pattern, std::uint16_t colour);

  private:
    bool holdsRow(std::uint32_t row) const { return row >= top_ && row <= bottom_; }
    // Forces dot (x, row) of every plane to the colour's bit for that plane.
    void put(std::uint32_t x, std::uint32_t row, std::uint16_t colour);

    std::uint32_t rowDots_;
    std::uint32_t rowBytes_;
    std::uint32_t top_;
    std::uint32_t bottom_;  // below top_ when the strip holds no page row
    std::vector<std::vector<std::uint8_t>> planes_;
};

// A page of `strips` strips drawn strip by strip, as the host draws one: vertical runs, spans,
// rectangles and lines are given to every strip and so show whole; a pattern fill shows only
// in the strip holding its first row.
class ModelPage {
  public:
    ModelPage(std::uint16_t rowBytes, std::uint16_t rowsPerStrip, std::uint32_t strips,
              unsigned planes);

    std::uint16_t rowBytes() const { return rowBytes_; }
    std::uint16_t rowsPerStrip() const { return rowsPerStrip_; }
    unsigned planes() const { return planes_; }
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
                 const FillPattern& pattern, std::uint16_t colour);

  private:
    std::uint16_t rowBytes_;
    std::uint16_t rowsPerStrip_;
    unsigned planes_;
    std::uint32_t rows_;
    std::vector<ModelStrip> strips_;
};

}  // namespace testing_support
