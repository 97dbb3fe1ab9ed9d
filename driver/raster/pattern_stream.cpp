// The streamed fill. The dots of a fill row depend only on its pattern row, so each pattern row
// is laid out once as the destination bytes of a row (the pattern columns shifted to the
// fill's bit position, repeated across the width) and then merged into the buffer a whole row
// at a time. The layout is periodic, which lets it grow by copying itself.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "driver/frame/module_state.hpp"
#include "driver/raster/pattern_fill.hpp"

namespace driver {

namespace {

static_assert((7 + 0xFFFF + 7) / 8 <= kRowImageBytes, "a row image holds any fill row");

// 8 pattern columns from `column` on, wrapping to column 0 at the row's end, as often as a
// row narrower than 8 dots needs.
std::uint8_t wrappedByte(const std::uint8_t* row, std::uint32_t width, std::uint32_t column) {
    unsigned value = 0;
    for (int bit = 0; bit < 8; ++bit) {
        value = (value << 1) | ((row[column >> 3] >> (7 - (column & 7))) & 1u);
        if (++column == width) column = 0;
    }
    return static_cast<std::uint8_t>(value);
}

// `count` bytes of pattern columns from `column` on, all inside the row; reads no byte past
// the one holding the last column used.
void shiftedCopy(std::uint8_t* out, const std::uint8_t* row, std::uint32_t column,
                 std::uint32_t count) {
    const std::uint8_t* in = row + (column >> 3);
    const unsigned shift = column & 7;
    if (shift == 0) {
        std::memcpy(out, in, count);
        return;
    }
    for (std::uint32_t k = 0; k < count; ++k) {
        out[k] = static_cast<std::uint8_t>((in[k] << shift) | (in[k + 1] >> (8 - shift)));
    }
}

// Bytes after which the layout repeats: lcm(width, 8) / 8.
std::uint32_t layoutPeriod(std::uint32_t width) {
    const std::uint32_t commonBits = (width & 7) == 0   ? 8
                                     : (width & 3) == 0 ? 4
                                     : (width & 1) == 0 ? 2
                                                        : 1;
    return width / commonBits;
}

// Bit i of `image` (top bit of byte 0 first) becomes pattern column (column0 + i) mod width.
void layOutRow(std::uint8_t* image, std::uint32_t bytes, const std::uint8_t* row,
               std::uint32_t width, std::uint32_t column0) {
    const std::uint32_t direct = std::min(layoutPeriod(width), bytes);
    std::uint32_t done = 0;
    std::uint32_t column = column0;
    while (done < direct) {
        if (column == width) column = 0;
        const std::uint32_t whole = std::min((width - column) / 8, direct - done);
        if (whole > 0) {
            shiftedCopy(image + done, row, column, whole);
            done += whole;
            column += 8 * whole;
        } else {
            image[done++] = wrappedByte(row, width, column);
            column = (column + 8) % width;
        }
    }
    // Every whole period is a copy of the first; doubling keeps the copies few and long.
    while (done < bytes) {
        const std::uint32_t chunk = std::min(done, bytes - done);
        std::memcpy(image + done, image, chunk);
        done += chunk;
    }
}

template <bool Set>
void mergeRow(std::uint8_t* dest, const std::uint8_t* image, std::uint32_t bytes,
              std::uint8_t firstMask, std::uint8_t lastMask) {
    auto mergeByte = [](std::uint8_t& byte, std::uint8_t value) {
        byte = Set ? static_cast<std::uint8_t>(byte | value)
                   : static_cast<std::uint8_t>(byte & ~value);
    };
    if (bytes == 1) {
        mergeByte(dest[0], static_cast<std::uint8_t>(image[0] & firstMask & lastMask));
        return;
    }
    mergeByte(dest[0], static_cast<std::uint8_t>(image[0] & firstMask));
    for (std::uint32_t k = 1; k + 1 < bytes; ++k) mergeByte(dest[k], image[k]);
    mergeByte(dest[bytes - 1], static_cast<std::uint8_t>(image[bytes - 1] & lastMask));
}

}  // namespace

void fillRowsStreamed(std::uint32_t rowBytes) {
    PatternFillFields& f = gState.fill;
    const std::uint32_t width = f.patternWidth;
    const std::uint32_t first = f.destStartBit;
    const std::uint32_t end = first + f.fillWidth;
    const std::uint32_t bytes = (end + 7) / 8;
    const std::uint8_t firstMask = static_cast<std::uint8_t>(0xFFu >> first);
    const std::uint8_t lastMask = static_cast<std::uint8_t>(0xFF00u >> (((end - 1) & 7) + 1));
    // Image bit `first` is the fill's first dot, which shows column startBit.
    const std::uint32_t column0 = (f.startBit + 8 * width - first) % width;
    const bool set = f.fillInk > 0;

    std::uint32_t laidOutRow = f.patternHeight;  // no row laid out yet
    for (;;) {
        if (f.patternRow != laidOutRow) {
            const std::uint8_t* row = f.patternBase + std::uint32_t{f.patternRow} * f.patternStride;
            layOutRow(f.rowImage, bytes, row, width, column0);
            laidOutRow = f.patternRow;
        }
        if (set) {
            mergeRow<true>(f.destRowStart, f.rowImage, bytes, firstMask, lastMask);
        } else {
            mergeRow<false>(f.destRowStart, f.rowImage, bytes, firstMask, lastMask);
        }
        if (--f.rowsLeft == 0) return;
        f.patternRow = f.patternRow + 1u == f.patternHeight
                           ? std::uint16_t{0}
                           : static_cast<std::uint16_t>(f.patternRow + 1);
        f.destRowStart += rowBytes;
    }
}

}  // namespace driver
