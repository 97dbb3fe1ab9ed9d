#include "host/raster/raster_page.hpp"

#include <algorithm>
#include <cstring>

#include "interface/host_interface.hpp"
#include "platform/little_endian.hpp"

namespace host {

RasterCanvas::Pattern& RasterCanvas::pattern(std::uint8_t colour, std::uint16_t bytes) {
    Pattern& pattern = patterns_[colour];
    if (pattern.bytes < bytes) {
        // Room for the largest strip a page can have, so that later pages reuse it.
        pattern.bits = host_.allocateScratch(0xFFFF);
        pattern.bytes = 0xFFFF;
        if (pattern.descriptor == 0)
            pattern.descriptor = host_.allocateScratch(hostif::patternDesc::bytes);
    }
    return pattern;
}

RasterPage::RasterPage(RasterCanvas& canvas, ColourRows& rows, std::uint16_t width,
                       std::uint32_t height)
    : canvas_(canvas),
      rows_(rows),
      width_(width),
      height_(height),
      rowBytes_(static_cast<std::uint16_t>((width + 7u) / 8u)),
      row_(width),
      packedRow_(rowBytes_) {}

// Eight pixels of a monochrome row to a byte, the leftmost in the most significant bit: bit
// 0 of a pixel's colour is its dot.
void RasterPage::packRow(std::uint8_t* out) const {
    const std::uint32_t whole = width_ / 8;
    for (std::uint32_t byte = 0; byte < whole; ++byte) {
        // Bit 0 of eight bytes gathered into one, the first byte's at the top: each byte's
        // bit lands on a place of its own in the product's high byte, with no carries.
        std::uint64_t eight;
        std::memcpy(&eight, &row_[8 * std::size_t{byte}], 8);
        out[byte] =
            static_cast<std::uint8_t>(((eight & 0x0101010101010101u) * 0x8040201008040201u) >> 56);
    }
    if (whole < rowBytes_) {
        unsigned packed = 0;
        for (std::uint32_t x = whole * 8; x < width_; ++x) packed |= (row_[x] & 1u) << (7 - x % 8);
        out[whole] = static_cast<std::uint8_t>(packed);
    }
}

// One row of a monochrome page, packed by the source or here. On a one-plane printer it
// goes straight into colour 1's pattern; in a two-pass mode the plane map's column masks
// split it into the patterns of the even and the odd columns.
bool RasterPage::addMonoRow(std::uint32_t stripRow, bool sourcePacks) {
    const PlaneMap& planes = canvas_.planes();
    const std::uint8_t largest = planes.largestColour();
    const std::size_t rowStart = std::size_t{stripRow} * rowBytes_;
    std::uint8_t* packed = largest == 1 ? bits_[1] + rowStart : packedRow_.data();
    if (sourcePacks) {
        if (!rows_.nextPacked(std::span(packed, rowBytes_))) return false;
    } else {
        if (!rows_.next(row_)) return false;
        packRow(packed);
    }
    std::uint32_t first = 0, last = 0;
    const bool dots = dotBytes(packed, &first, &last);
    if (largest == 1) {
        if (dots) widen(1, stripRow, first, last);
        return true;
    }
    // Both halves take the whole row's extent: where a half has no dots its pattern is 0,
    // and a fill leaves the dots under a pattern's 0 bits as they are.
    for (std::uint8_t colour = 1; colour <= largest; ++colour) {
        const std::uint8_t mask = planes.columnMask(colour);
        const std::uint64_t eightMasks = 0x0101010101010101u * mask;
        std::uint8_t* out = bits_[colour] + rowStart;
        std::uint32_t byte = 0;
        for (; byte + 8 <= rowBytes_; byte += 8) {
            std::uint64_t eight;
            std::memcpy(&eight, packed + byte, 8);
            eight &= eightMasks;
            std::memcpy(out + byte, &eight, 8);
        }
        for (; byte < rowBytes_; ++byte) out[byte] = static_cast<std::uint8_t>(packed[byte] & mask);
        if (dots) widen(colour, stripRow, first, last);
    }
    return true;
}

// The first and last bytes of a packed row that hold a dot; false when none does.
bool RasterPage::dotBytes(const std::uint8_t* bits, std::uint32_t* first,
                          std::uint32_t* last) const {
    // Eight bytes at a time over the blank paper either side, then byte by byte.
    auto blankWord = [bits](std::uint32_t at) {
        std::uint64_t word;
        std::memcpy(&word, bits + at, sizeof word);
        return word == 0;
    };
    std::uint32_t start = 0;
    while (start + 8 <= rowBytes_ && blankWord(start)) start += 8;
    while (start < rowBytes_ && bits[start] == 0) ++start;
    if (start == rowBytes_) return false;
    std::uint32_t end = rowBytes_;  // one past the last byte with a dot
    while (end >= start + 8 && blankWord(end - 8)) end -= 8;
    while (bits[end - 1] == 0) --end;
    --end;
    *first = start;
    *last = end;
    return true;
}

// Widens colour value `colour`'s extent by a row's bytes from `first` to `last`.
void RasterPage::widen(std::uint8_t colour, std::uint32_t stripRow, std::uint32_t first,
                       std::uint32_t last) {
    Extent& extent = extents_[colour];
    if (!extent.used) extent = {stripRow, stripRow, first, last, true};
    extent.lastRow = stripRow;
    extent.firstByte = std::min(extent.firstByte, first);
    extent.lastByte = std::max(extent.lastByte, last);
}

// One row of a colour strip: each pixel's bit goes to the pattern of its colour value.
void RasterPage::addRow(std::uint32_t stripRow) {
    const std::size_t rowStart = std::size_t{stripRow} * rowBytes_;
    for (std::uint32_t x = 0; x < width_; ++x) {
        const std::uint8_t colour = row_[x];
        if (colour == 0) continue;
        const std::uint32_t byte = x >> 3;
        bits_[colour][rowStart + byte] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
        Extent& extent = extents_[colour];
        if (!extent.used) extent = {stripRow, stripRow, byte, byte, true};
        extent.lastRow = stripRow;
        extent.firstByte = std::min(extent.firstByte, byte);
        extent.lastByte = std::max(extent.lastByte, byte);
    }
}

void RasterPage::drawStrip(DeviceOps& ops, std::uint16_t top, std::uint16_t rows) {
    if (failed_ || top >= height_) return;
    const auto stripRows = static_cast<std::uint32_t>(std::min<std::uint32_t>(rows, height_ - top));
    const auto bytes = static_cast<std::uint16_t>(stripRows * rowBytes_);
    const PlaneMap& planes = canvas_.planes();
    const std::uint8_t largest = planes.largestColour();
    Host& host = canvas_.host();

    for (std::uint8_t colour = 1; colour <= largest; ++colour) {
        RasterCanvas::Pattern& pattern = canvas_.pattern(colour, bytes);
        bits_[colour] = host.scratch(pattern.bits, bytes);
        if (!planes.monochrome()) std::memset(bits_[colour], 0, bytes);
        extents_[colour].used = false;
    }
    const bool sourcePacks = planes.monochrome() && rows_.packed();
    for (std::uint32_t y = 0; y < stripRows; ++y) {
        if (planes.monochrome()) {
            if (!addMonoRow(y, sourcePacks)) {
                failed_ = true;
                return;
            }
        } else {
            if (!rows_.next(row_)) {
                failed_ = true;
                return;
            }
            planes.apply(row_);
            addRow(y);
        }
        ++rowsTaken_;
    }

    // A full-width pattern of the strip's rows; each fill starts at its area's first row
    // and dot. Pattern columns beyond the page never show: fills end at the page's width.
    const std::uint16_t patternWidth = std::max<std::uint16_t>(width_, 8);
    for (std::uint8_t colour = 1; colour <= largest; ++colour) {
        const Extent& extent = extents_[colour];
        if (!extent.used) continue;
        const RasterCanvas::Pattern& pattern = canvas_.pattern(colour, bytes);
        std::uint8_t* desc = host.scratch(pattern.descriptor, hostif::patternDesc::bytes);
        const auto x = static_cast<std::uint16_t>(extent.firstByte * 8);
        const auto end =
            static_cast<std::uint16_t>(std::min<std::uint32_t>(extent.lastByte * 8 + 8, width_));
        platform::storeU16(desc + hostif::patternDesc::height,
                           static_cast<std::uint16_t>(stripRows));
        platform::storeU16(desc + hostif::patternDesc::width, patternWidth);
        platform::storeU32(desc + hostif::patternDesc::bits, pattern.bits);
        platform::storeU16(desc + hostif::patternDesc::startRow,
                           static_cast<std::uint16_t>(extent.firstRow));
        platform::storeU16(desc + hostif::patternDesc::startBit, x);
        ops.pattern(x, static_cast<std::uint16_t>(top + extent.firstRow),
                    static_cast<std::uint16_t>(end - x),
                    static_cast<std::uint16_t>(extent.lastRow - extent.firstRow + 1),
                    pattern.descriptor, colour);
    }
}

}  // namespace host
