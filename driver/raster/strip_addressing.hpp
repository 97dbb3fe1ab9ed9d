// Where a page dot lies in a plane buffer, and how the single-plane routines reach the buffer.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/address.hpp"

namespace driver {

// Dot x of a buffer row lies in byte x / 8 under this mask: the leftmost dot is the top bit.
constexpr std::uint32_t dotByte(std::uint32_t x) {
    return x >> 3;
}
constexpr std::uint8_t dotMask(std::uint32_t x) {
    return static_cast<std::uint8_t>(0x80u >> (x & 7));
}

// A run of page rows, both ends included.
struct RowRange {
    std::uint32_t first;
    std::uint32_t last;
};

// The page rows a strip holds: stripTop and stripBottom. A strip whose rows would run past page
// row 0xFFFF ends there, and one that would begin past it holds no row at all.
struct StripRows {
    std::uint32_t top;
    std::uint32_t bottom;

    bool holds(std::uint32_t row) const { return row >= top && row <= bottom; }
    // The rows of first..last (first <= last) that the strip holds.
    std::optional<RowRange> overlap(std::uint32_t first, std::uint32_t last) const;
};

StripRows stripRows(std::uint16_t stripIndex, std::uint16_t rowsPerStrip);
// The strip the host is drawing, computed afresh from stripIndex and rowsPerStrip.
StripRows currentStrip();

// Maps a plane buffer into window 3 and returns the window's first byte.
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

// Resolves page rows `range` (which the strip holds) of the buffer mapped at `band`, whose
// first row is page row strip.top.
BandView bandRows(platform::Addr band, const StripRows& strip, RowRange range,
                  std::uint16_t rowBytes);

}  // namespace driver
