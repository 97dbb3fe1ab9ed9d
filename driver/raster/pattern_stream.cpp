// The streamed fill. The dots of a fill row depend only on its pattern row, so each pattern row
// the fill uses is laid out once as the destination bytes of a row (the pattern columns shifted
// to the fill's bit position, repeated across the width) and then merged into the buffer in
// long runs: a tile of whole rows at a time where it fits, else a row at a time. The layout is
// periodic, which lets it grow by copying itself.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "driver/frame/module_state.hpp"
#include "driver/raster/pattern_fill.hpp"

namespace driver {

namespace {

static_assert((7 + 0xFFFF + 7) / 8 <= kRowImageBytes, "a row image holds any fill row");

// `count` (1 to 8) pattern columns from `column` on, at the top of the result; reads no byte
// past the one holding the last of them.
inline unsigned columnsAt(const std::uint8_t* row, std::uint32_t column, unsigned count) {
    const std::uint8_t* byte = row + (column >> 3);
    const unsigned shift = column & 7;
    unsigned pair = unsigned{byte[0]} << 8;
    if (shift + count > 8) pair |= byte[1];
    return ((pair << shift) >> 8) & (0xFF00u >> count);
}

// 8 pattern columns from `column` on, where fewer than 8 are left in the row: the row's last
// columns, then its first ones again, as often as a row narrower than 8 dots needs.
std::uint8_t wrappedByte(const std::uint8_t* row, std::uint32_t width, std::uint32_t column) {
    unsigned value = 0;
    for (unsigned filled = 0; filled < 8;) {
        const unsigned count = std::min(8 - filled, width - column);
        value |= columnsAt(row, column, count) >> filled;
        filled += count;
        column = column + count == width ? 0 : column + count;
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
    // A 16-bit pair shifted right keeps the vector lanes 16 bits wide.
    const unsigned right = 8 - shift;
    for (std::uint32_t k = 0; k < count; ++k) {
        const auto pair = static_cast<std::uint16_t>((in[k] << 8) | in[k + 1]);
        out[k] = static_cast<std::uint8_t>(pair >> right);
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
    const std::uint32_t period = layoutPeriod(width);
    const std::uint32_t direct = std::min(period, bytes);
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
    // The rest repeats the first period: one byte for widths of 1, 2, 4 or 8 dots, one 8-byte
    // word stamped across the row for 16, 32 and 64, else copies that double what is laid out.
    if (done == bytes) return;
    if (period == 1) {
        std::memset(image + done, image[0], bytes - done);
        return;
    }
    if (8 % period == 0) {
        // Built in a register: the host's byte order is little-endian, so byte k is bits 8k up.
        std::uint64_t word = 0;
        for (std::uint32_t k = 0, from = 0; k < 8; ++k, from = from + 1 == period ? 0 : from + 1) {
            word |= std::uint64_t{image[from]} << (8 * k);
        }
        std::uint32_t k = 0;
        for (; k + 8 <= bytes; k += 8) std::memcpy(image + k, &word, 8);
        std::memcpy(image + k, &word, bytes - k);
        return;
    }
    while (done < bytes) {
        const std::uint32_t chunk = std::min(done, bytes - done);
        std::memcpy(image + done, image, chunk);
        done += chunk;
    }
}

// Merges `length` image bytes into the buffer: OR to set, AND with the complement to clear.
template <bool Set>
void mergeBytes(std::uint8_t* dest, const std::uint8_t* image, std::uint32_t length) {
    for (std::uint32_t k = 0; k < length; ++k) {
        dest[k] = Set ? static_cast<std::uint8_t>(dest[k] | image[k])
                      : static_cast<std::uint8_t>(dest[k] & ~image[k]);
    }
}

void mergeBytes(bool set, std::uint8_t* dest, const std::uint8_t* image, std::uint32_t length) {
    if (set) {
        mergeBytes<true>(dest, image, length);
    } else {
        mergeBytes<false>(dest, image, length);
    }
}

// What every fill row shares: its bytes, the masks of its partial end bytes and the pattern
// column that lands on image bit 0.
struct RowShape {
    std::uint32_t bytes;
    std::uint8_t firstMask;
    std::uint8_t lastMask;
    std::uint32_t column0;
};

RowShape rowShape(const PatternFillFields& f) {
    const std::uint32_t first = f.destStartBit;
    const std::uint32_t end = first + f.fillWidth;
    // Image bit `first` is the fill's first dot, which shows column startBit.
    return RowShape{(end + 7) / 8, static_cast<std::uint8_t>(0xFFu >> first),
                    static_cast<std::uint8_t>(0xFF00u >> (((end - 1) & 7) + 1)),
                    (f.startBit + 8u * f.patternWidth - first) % f.patternWidth};
}

// The image of pattern row `row`, masked to the fill's dots.
void layOutFillRow(std::uint8_t* image, const RowShape& shape, std::uint16_t row) {
    const PatternFillFields& f = gState.fill;
    layOutRow(image, shape.bytes, f.patternBase + std::uint32_t{row} * f.patternStride,
              f.patternWidth, shape.column0);
    image[0] &= shape.firstMask;
    image[shape.bytes - 1] &= shape.lastMask;
}

std::uint16_t nextRow(std::uint16_t row) {
    return row + 1u == gState.fill.patternHeight ? std::uint16_t{0}
                                                 : static_cast<std::uint16_t>(row + 1);
}

// Fills covering much of their rows, whose pattern rows all fit the image buffer at the
// buffer's own row spacing: the images form a tile of whole buffer rows, zero outside the fill,
// and each repeat of the tile is merged in one long run.
void fillByTiles(std::uint32_t rowBytes, const RowShape& shape, std::uint32_t tileRows, bool set) {
    PatternFillFields& f = gState.fill;
    std::uint16_t row = f.patternRow;
    for (std::uint32_t t = 0; t < tileRows; ++t, row = nextRow(row)) {
        std::uint8_t* image = f.rowImage + t * rowBytes;
        layOutFillRow(image, shape, row);
        std::memset(image + shape.bytes, 0, rowBytes - shape.bytes);
    }
    for (std::uint32_t done = 0; done < f.rowsLeft; done += tileRows) {
        const std::uint32_t rows = std::min<std::uint32_t>(tileRows, f.rowsLeft - done);
        // The run stops at the fill's last byte, which may end the plane buffer.
        mergeBytes(set, f.destRowStart + done * rowBytes, f.rowImage,
                   (rows - 1) * rowBytes + shape.bytes);
    }
    f.rowsLeft = 0;
}

// Any other fill, row by row: the images of all its pattern rows are kept when they fit, else
// the latest one only.
void fillByRows(std::uint32_t rowBytes, const RowShape& shape, std::uint32_t distinctRows,
                bool set) {
    PatternFillFields& f = gState.fill;
    const bool keepAll = distinctRows * shape.bytes <= kRowImageBytes;
    std::uint32_t laidOutRow = f.patternHeight;  // none yet
    std::uint32_t slot = 0;                      // fill row index modulo the pattern's height
    for (std::uint32_t done = 0;; ++done) {
        std::uint8_t* image = keepAll ? f.rowImage + slot * shape.bytes : f.rowImage;
        if (keepAll ? done < distinctRows : f.patternRow != laidOutRow) {
            layOutFillRow(image, shape, f.patternRow);
            laidOutRow = f.patternRow;
        }
        mergeBytes(set, f.destRowStart, image, shape.bytes);
        if (--f.rowsLeft == 0) return;
        slot = slot + 1 == f.patternHeight ? 0 : slot + 1;
        f.patternRow = nextRow(f.patternRow);
        f.destRowStart += rowBytes;
    }
}

}  // namespace

void fillRowsStreamed(std::uint32_t rowBytes) {
    const PatternFillFields& f = gState.fill;
    const RowShape shape = rowShape(f);
    const bool set = f.fillInk > 0;
    const std::uint32_t distinctRows = std::min<std::uint32_t>(f.patternHeight, f.rowsLeft);
    if (2 * shape.bytes >= rowBytes && distinctRows * rowBytes <= kRowImageBytes) {
        fillByTiles(rowBytes, shape, distinctRows, set);
    } else {
        fillByRows(rowBytes, shape, distinctRows, set);
    }
}

}  // namespace driver
