// The tiled pattern fill on plain memory. A fill with top-left dot (x, y), w dots by h rows,
// forces dot (x + k, y + j) to the ink exactly where the pattern bit in column
// (startBit + k) mod width of row (startRow + j) mod height is 1; every other dot keeps its
// value. The ink sets when `ink`, read as a signed 16-bit value, is above 0, and clears
// otherwise.
#pragma once

#include <cstdint>

#include "driver/raster/strip_addressing.hpp"

namespace driver {

// A pattern's rows as a PatternDesc describes them: row 0 at `bits`, each row (width + 7) / 8
// bytes with the first dot in the top bit, the low bits of a row's last byte ignored.
struct PatternRows {
    const std::uint8_t* bits;
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t startRow;
    std::uint16_t startBit;

    std::uint32_t stride() const { return (std::uint32_t{width} + 7) / 8; }
    std::uint32_t bytes() const { return stride() * height; }
};

enum class FillKernel {
    fetchPut,  // pattern bits travel in groups of up to 8 through a fetch and a put
    streamed,  // each pattern row is laid out once as destination bytes, then merged
};

// Draws only when the band holds row y: the fill's later rows are clipped to the band, its
// dots to the row. Patterns of any width from 1 dot follow the tiling rule; startRow and
// startBit count modulo the pattern's height and width; an empty pattern draws nothing.
// Uses the module-wide working fields gState.fill, so it must not be re-entered.
void fillPattern(const BandView& band, std::uint16_t x, std::uint16_t y, std::uint16_t w,
                 std::uint16_t h, const PatternRows& pattern, std::uint16_t ink,
                 FillKernel kernel = FillKernel::streamed);

// The row loops of each kernel, over the working fields fillPattern has set up.
void fillRowsFetchPut(std::uint32_t rowBytes);
void fillRowsStreamed(std::uint32_t rowBytes);

}  // namespace driver
