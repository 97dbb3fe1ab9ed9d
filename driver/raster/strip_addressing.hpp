// Where a page dot lies in a plane buffer, and how the single-plane routines reach the buffer.
// The helpers are inline: every drawing call runs them once per plane.
#pragma once

#include <algorithm>
#include <cstdint>

#include "driver/base/module_runtime.hpp"
#include "platform/address.hpp"

namespace driver {

// Dot x of a buffer row lies in byte x / 8 under this mask: the leftmost dot is the top bit.
constexpr std::uint32_t dotByte(std::uint32_t x) {
    return x >> 3;
}
constexpr std::uint8_t dotMask(std::uint32_t x) {
    return static_cast<std::uint8_t>(0x80u >> (x & 7));
}

// A run of page rows, both ends included; empty when first > last.
struct RowRange {
    std::uint32_t first;
    std::uint32_t last;

    bool empty() const { return first > last; }
};

constexpr std::uint32_t kLastPageRow = 0xFFFF;

// The page rows a strip holds: stripTop and stripBottom. A strip whose rows would run past page
// row 0xFFFF ends there, and one that would begin past it holds no row at all.
struct StripRows {
    std::uint32_t top;
    std::uint32_t bottom;

    bool holds(std::uint32_t row) const { return row >= top && row <= bottom; }
    // The rows of first..last that the strip holds.
    RowRange overlap(std::uint32_t first, std::uint32_t last) const {
        return RowRange{std::max(first, top), std::min(last, bottom)};
    }
};

inline StripRows stripRows(std::uint16_t stripIndex, std::uint16_t rowsPerStrip) {
    // Page rows are 16-bit, so the last strip of a page ends at row 0xFFFF; taking stripBottom
    // modulo 2^16 there would make the strip seem to hold no rows and drop its dots.
    const std::uint32_t top = std::uint32_t{stripIndex} * rowsPerStrip;
    if (rowsPerStrip == 0 || top > kLastPageRow) return StripRows{1, 0};
    return StripRows{top, std::min(top + rowsPerStrip - 1, kLastPageRow)};
}

// The strip the host is drawing, computed afresh from stripIndex and rowsPerStrip.
inline StripRows currentStrip() {
    return stripRows(gState.stripIndex, gState.rowsPerStrip);
}

// Maps a plane buffer into window::bands and returns the window's first byte.
platform::Addr mapBand(platform::MemHandle handle);

// Rows of one plane buffer as plain memory: `rows` holds dot 0 of page row `firstRow`, and the
// rows up to `lastRow` follow `rowBytes` apart. The plain-memory kernels draw only here.
struct BandView {
    std::uint8_t* rows;
    std::uint32_t firstRow;
    std::uint32_t lastRow;
    std::uint32_t rowBytes;

    std::uint32_t dotsPerRow() const { return rowBytes * 8; }
    bool holds(std::uint32_t row) const { return row >= firstRow && row <= lastRow; }
    std::uint8_t* row(std::uint32_t pageRow) const {
        return rows + (pageRow - firstRow) * rowBytes;
    }
};

[[noreturn]] void bandRowsOutsideSegment(RowRange range, std::uint16_t rowBytes);

// Resolves page rows `range` (non-empty, held by the strip) of the buffer mapped at `band`,
// whose first row is page row strip.top.
inline BandView bandRows(platform::Addr band, const StripRows& strip, RowRange range,
                         std::uint16_t rowBytes) {
    const std::uint32_t offset = (range.first - strip.top) * rowBytes;
    const std::uint32_t length = (range.last - range.first + 1) * rowBytes;
    // A buffer lies in one segment: an offset past 16 bits would wrap onto other rows.
    if (platform::offsetOf(band) + offset + length > platform::kSegmentLimit) {
        bandRowsOutsideSegment(range, rowBytes);
    }
    const platform::Addr first = platform::addOffset(band, static_cast<std::uint16_t>(offset));
    return BandView{resolve(first, length), range.first, range.last, rowBytes};
}

}  // namespace driver
