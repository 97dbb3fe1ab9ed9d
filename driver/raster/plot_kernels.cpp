#include "driver/raster/plot_kernels.hpp"

#include <algorithm>
#include <cstring>

namespace driver {

namespace {

inline void merge(std::uint8_t* byte, std::uint8_t mask, bool set) {
    *byte =
        set ? static_cast<std::uint8_t>(*byte | mask) : static_cast<std::uint8_t>(*byte & ~mask);
}

// The dots of x .. x + length - 1 that lie inside a row of `dots` dots.
inline std::uint32_t clipToRow(std::uint32_t x, std::uint32_t length, std::uint32_t dots) {
    return x >= dots ? 0 : std::min(length, dots - x);
}

}  // namespace

void spanBytes(std::uint8_t* row, std::uint32_t x, std::uint32_t length, bool set) {
    if (length == 0) return;
    std::uint8_t* byte = row + dotByte(x);
    const std::uint32_t s = x & 7;
    const std::uint32_t e = (x + length) & 7;
    if (s + length <= 8) {
        merge(byte, static_cast<std::uint8_t>((0xFFu << (8 - s - length)) & (0xFFu >> s)), set);
        return;
    }
    merge(byte, static_cast<std::uint8_t>(0xFFu >> s), set);
    if (s + length <= 16) {
        merge(byte + 1, static_cast<std::uint8_t>(0xFFu << (16 - s - length)), set);
        return;
    }
    // Whole bytes become 0xFF or 0x00 outright; the e dots left over fill a partial last byte.
    const std::uint32_t wholeBytes = (length - (8 - s)) / 8;
    std::memset(byte + 1, set ? 0xFF : 0x00, wholeBytes);
    if (e != 0) merge(byte + 1 + wholeBytes, static_cast<std::uint8_t>(0xFFu << (8 - e)), set);
}

void vlineDots(const BandView& band, std::uint32_t x, std::uint32_t y, std::uint32_t length,
               bool set) {
    if (length == 0 || x >= band.dotsPerRow()) return;
    const std::uint32_t first = std::max(y, band.firstRow);
    const std::uint32_t last = std::min(y + length - 1, band.lastRow);
    if (first > last) return;
    const std::uint8_t mask = dotMask(x);
    std::uint8_t* byte = band.row(first) + dotByte(x);
    for (std::uint32_t row = first; row <= last; ++row, byte += band.rowBytes) {
        merge(byte, mask, set);
    }
}

void hspanDots(const BandView& band, std::uint32_t x, std::uint32_t y, std::uint32_t length,
               bool set) {
    if (!band.holds(y)) return;
    spanBytes(band.row(y), x, clipToRow(x, length, band.dotsPerRow()), set);
}

void rectDots(const BandView& band, std::uint32_t x, std::uint32_t y, std::uint32_t width,
              std::uint32_t height, bool set) {
    const std::uint32_t dots = clipToRow(x, width, band.dotsPerRow());
    if (dots == 0 || height == 0) return;
    const std::uint32_t first = std::max(y, band.firstRow);
    const std::uint32_t last = std::min(y + height - 1, band.lastRow);
    for (std::uint32_t row = first; row <= last; ++row) spanBytes(band.row(row), x, dots, set);
}

void lineDots(const BandView& band, std::uint16_t x0, std::uint16_t y0, std::uint16_t x1,
              std::uint16_t y1, bool set) {
    // A line wholly above or below the rows is rejected before stepping.
    if (std::max(y0, y1) < band.firstRow || std::min(y0, y1) > band.lastRow) return;

    const bool steep = (y1 > y0 ? y1 - y0 : y0 - y1) > (x1 > x0 ? x1 - x0 : x0 - x1);
    const std::int32_t sx = x1 > x0 ? 1 : (x1 < x0 ? -1 : 0);
    const std::int32_t sy = y1 > y0 ? 1 : (y1 < y0 ? -1 : 0);
    std::int32_t major = x1 > x0 ? x1 - x0 : x0 - x1;
    std::int32_t minor = y1 > y0 ? y1 - y0 : y0 - y1;
    if (steep) std::swap(major, minor);

    // The error term is 32-bit: it gives the 16-bit term's walk wherever that one does not
    // overflow (differences up to 16383) and a straight line for any 16-bit difference.
    std::int32_t err = 2 * minor - major;
    std::uint16_t x = x0;
    std::uint16_t y = y0;
    const std::uint32_t dots = band.dotsPerRow();
    for (std::int32_t step = 0; step < major; ++step) {
        if (band.holds(y) && x < dots) merge(band.row(y) + dotByte(x), dotMask(x), set);
        // The minor axis steps at most once per dot, as the minor difference is the smaller.
        if (err >= 0) {
            if (steep) {
                x = static_cast<std::uint16_t>(x + sx);
            } else {
                y = static_cast<std::uint16_t>(y + sy);
            }
            err -= 2 * major;
        }
        if (steep) {
            y = static_cast<std::uint16_t>(y + sy);
        } else {
            x = static_cast<std::uint16_t>(x + sx);
        }
        err += 2 * minor;
    }
}

}  // namespace driver
