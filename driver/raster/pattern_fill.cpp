/*
 * Clips a tiled fill to the strip and the row, reduces the pattern's start to its first period and
 * leaves it all in gState.fill. The chosen kernel then loops over those fields. They must be
 * complete before the call, as the kernel is passed only the row spacing.
 */
#include "driver/raster/pattern_fill.hpp"

#include <algorithm>

#include "driver/base/module_state.hpp"

namespace driver {

void fillPattern(const BandView& band, std::uint16_t x, std::uint16_t y, std::uint16_t w,
                 std::uint16_t h, const PatternRows& pattern, std::uint16_t ink,
                 FillKernel kernel) {
    // A zero width or height would divide by zero in the modulo steps below.
    if (pattern.width == 0 || pattern.height == 0 || w == 0 || h == 0) return;
    // Only the first row is tested against the strip; the later rows are clipped to it.
    if (!band.holds(y)) return;
    const std::uint32_t dotsPerRow = band.dotsPerRow();
    if (x >= dotsPerRow) return;
    const std::uint32_t dots = std::min<std::uint32_t>(w, dotsPerRow - x);
    // lastRow is inclusive: y = 10, lastRow = 12 and h = 8 leave 3 rows.
    const std::uint32_t rows = std::min<std::uint32_t>(h, band.lastRow - y + 1);

    PatternFillFields& f = gState.fill;
    f.patternBase = pattern.bits;
    f.patternWidth = pattern.width;
    f.patternHeight = pattern.height;
    f.patternStride = static_cast<std::uint16_t>(pattern.stride());
    // Unused low bits of a row's last byte: width 13 gives 3, width 16 gives 0.
    f.padBits = static_cast<std::uint8_t>((8 - (pattern.width & 7)) & 7);
    f.startBit = static_cast<std::uint16_t>(pattern.startBit % pattern.width);
    f.patternRow = static_cast<std::uint16_t>(pattern.startRow % pattern.height);
    // An ink of 0x8000 turns negative here and so clears.
    f.fillInk = static_cast<std::int16_t>(ink);
    f.destRowStart = band.row(y) + dotByte(x);
    f.destPtr = f.destRowStart;
    f.destStartBit = static_cast<std::uint8_t>(x & 7);
    f.destBit = f.destStartBit;
    f.fillWidth = static_cast<std::uint16_t>(dots);
    f.bitsLeft = static_cast<std::int32_t>(dots);
    f.rowsLeft = static_cast<std::uint16_t>(rows);

    if (kernel == FillKernel::fetchPut) {
        f.images = PatternImages{};  // the fetch lays out no images
        fillRowsFetchPut(band.rowBytes);
    } else {
        fillRowsStreamed(band.rowBytes);
    }
}

}  // namespace driver
