/*
 * Draws figures one dot at a time into a separate byte buffer for each colour plane. The
 * constructor fixes the strip's page rows and the row width; rect and pattern cut their loops to
 * those bounds, while line tests each dot of its walk. All three write through put, which checks
 * no bounds itself and turns page rows into buffer rows by subtracting top_.
 */
#include "fuzz/draw_model.hpp"

#include <algorithm>
#include <cstdlib>

namespace fuzz {

namespace {

constexpr std::uint32_t kLastPageRow = 0xFFFF;

}  // namespace

// Both axes wrap round from their start offsets, so width and height must be non-zero. With width
// 12, startBit 10 and k 5, column is 3, which is bit 4 of the row's first byte.
bool ModelPattern::covers(std::uint32_t k, std::uint32_t j) const {
    const std::uint32_t column = (startBit + k) % width;
    const std::uint32_t row = (startRow + j) % height;
    return (bits[row * stride() + column / 8] >> (7 - column % 8)) & 1;
}

// Strip 3 of 24 rows holds page rows 72 to 95. A strip without rows gets top_ 1 and bottom_ 0, so
// holdsRow fails and rect's row loop stays empty.
StripModel::StripModel(std::uint16_t rowBytes, std::uint16_t rowsPerStrip, std::uint16_t stripIndex,
                       unsigned planes, std::uint8_t background)
    : rowDots_(rowBytes * 8u),
      rowBytes_(rowBytes),
      top_(std::uint32_t{stripIndex} * rowsPerStrip),
      bottom_(std::min(top_ + rowsPerStrip - 1, kLastPageRow)),
      planes_(planes, std::vector<std::uint8_t>(std::size_t{rowBytes} * rowsPerStrip, background)) {
    // Page rows end at 0xFFFF: a strip that would begin past it holds none.
    if (rowsPerStrip == 0 || top_ > kLastPageRow) bottom_ = 0, top_ = 1;
}

// The row must lie in the strip and x below rowDots_.
void StripModel::put(std::uint32_t x, std::uint32_t row, std::uint16_t colour) {
    const std::size_t at = (row - top_) * rowBytes_ + x / 8;
    const auto mask = static_cast<std::uint8_t>(0x80u >> (x % 8));
    for (unsigned plane = 0; plane < planes_.size(); ++plane) {
        std::uint8_t& byte = planes_[plane][at];
        byte = (colour >> plane) & 1 ? byte | mask : byte & ~mask;
    }
}

void StripModel::rect(std::uint16_t x, std::uint16_t y, std::uint32_t w, std::uint32_t h,
                      std::uint16_t colour) {
    if (w == 0 || h == 0) return;
    const std::uint32_t firstRow = std::max<std::uint32_t>(y, top_);
    const std::uint32_t lastRow = std::min<std::uint32_t>(y + h - 1, bottom_);
    const std::uint32_t endDot = std::min<std::uint32_t>(x + w, rowDots_);
    for (std::uint32_t row = firstRow; row <= lastRow; ++row) {
        for (std::uint32_t dot = x; dot < endDot; ++dot) put(dot, row, colour);
    }
}

// The Bresenham walk from (x0, y0) towards (x1, y1), end point excluded: max(|dx|, |dy|)
// dots, the minor axis stepping when the error term is not negative.
void StripModel::line(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1,
                      std::uint16_t colour) {
    const long dx = std::labs(long{x1} - x0);
    const long dy = std::labs(long{y1} - y0);
    const long sx = x1 > x0 ? 1 : (x1 < x0 ? -1 : 0);
    const long sy = y1 > y0 ? 1 : (y1 < y0 ? -1 : 0);
    const bool steep = dy > dx;
    const long major = steep ? dy : dx;
    const long minor = steep ? dx : dy;
    // From (0, 0) to (4, 2) err starts at 0, which already steps the minor axis: the dots are (0,
    // 0), (1, 1), (2, 1) and (3, 2).
    long err = 2 * minor - major;
    long x = x0;
    long y = y0;
    for (long i = 0; i < major; ++i) {
        // A dot outside is skipped but the walk goes on, keeping err right for later dots inside.
        if (holdsRow(static_cast<std::uint32_t>(y)) && static_cast<std::uint32_t>(x) < rowDots_) {
            put(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), colour);
        }
        if (err >= 0) {
            (steep ? x : y) += steep ? sx : sy;
            err -= 2 * major;
        }
        (steep ? y : x) += steep ? sy : sx;
        err += 2 * minor;
    }
}

void StripModel::pattern(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
                         const ModelPattern& p, std::uint16_t colour) {
    if (p.width == 0 || p.height == 0 || w == 0 || h == 0 || !holdsRow(y)) return;
    const std::uint32_t lastRow = std::min<std::uint32_t>(std::uint32_t{y} + h - 1, bottom_);
    const std::uint32_t endDot = std::min<std::uint32_t>(std::uint32_t{x} + w, rowDots_);
    for (std::uint32_t row = y; row <= lastRow; ++row) {
        for (std::uint32_t dot = x; dot < endDot; ++dot) {
            // Dots under a 0 bit keep what they held.
            if (p.covers(dot - x, row - y)) put(dot, row, colour);
        }
    }
}

}  // namespace fuzz
