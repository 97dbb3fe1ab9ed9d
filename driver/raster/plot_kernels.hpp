// Plain-memory kernels of the line and area primitives. Each clips to the rows of its band
// view and to the row's rowBytes * 8 dots, so that no argument reaches outside the view.
// Coordinates are page dots; `set` forces the covered dots on, otherwise off.
#pragma once

#include <cstdint>

#include "driver/raster/strip_addressing.hpp"

namespace driver {

// Dots x .. x + length - 1 of one row that holds them all; the span touches each byte once.
void spanBytes(std::uint8_t* row, std::uint32_t x, std::uint32_t length, bool set);

// (x, y) .. (x, y + length - 1).
void vlineDots(const BandView& band, std::uint32_t x, std::uint32_t y, std::uint32_t length,
               bool set);
// (x, y) .. (x + length - 1, y).
void hspanDots(const BandView& band, std::uint32_t x, std::uint32_t y, std::uint32_t length,
               bool set);
// Dots x .. x + width - 1 of rows y .. y + height - 1.
void rectDots(const BandView& band, std::uint32_t x, std::uint32_t y, std::uint32_t width,
              std::uint32_t height, bool set);
// The Bresenham walk from (x0, y0) towards (x1, y1), end point excluded. The walk is the same
// whatever the view, so pieces drawn into consecutive strips join exactly.
void lineDots(const BandView& band, std::uint16_t x0, std::uint16_t y0, std::uint16_t x1,
              std::uint16_t y1, bool set);

}  // namespace driver
