#include "host/raster/raster_page.hpp"

#include <algorithm>
#include <cstring>

#include "driver/frame/host_interface.hpp"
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
      row_(width) {}

// One row of a monochrome page: eight pixels to a byte, no search for colours. Each colour
// value's pattern takes the columns of the byte that the plane map gives it: all of them
// on a one-plane printer, the even or the odd ones in a two-pass mode.
void RasterPage::addMonoRow(std::uint32_t stripRow) {
    const PlaneMap& planes = canvas_.planes();
    const std::uint8_t largest = planes.largestColour();
    std::array<std::uint8_t, kMonoColours + 1> masks{};
    std::array<std::uint8_t*, kMonoColours + 1> out{};
    std::array<std::uint32_t, kMonoColours + 1> first{}, last{};
    for (std::uint8_t colour = 1; colour <= largest; ++colour) {
        masks[colour] = planes.columnMask(colour);
        out[colour] = bits_[colour] + std::size_t{stripRow} * rowBytes_;
        first[colour] = rowBytes_;
    }
    for (std::uint32_t byte = 0; byte < rowBytes_; ++byte) {
        const std::uint32_t x = byte * 8;
        const std::uint32_t count = std::min<std::uint32_t>(8, width_ - x);
        unsigned packed = 0;
        for (std::uint32_t i = 0; i < count; ++i) packed |= (row_[x + i] & 1u) << (7 - i);
        for (std::uint8_t colour = 1; colour <= largest; ++colour) {
            const auto dots = static_cast<std::uint8_t>(packed & masks[colour]);
            out[colour][byte] = dots;
            if (dots != 0) {
                first[colour] = std::min(first[colour], byte);
                last[colour] = byte;
            }
        }
    }
    for (std::uint8_t colour = 1; colour <= largest; ++colour) {
        if (first[colour] == rowBytes_) continue;
        Extent& extent = extents_[colour];
        if (!extent.used) extent = {stripRow, stripRow, first[colour], last[colour], true};
        extent.lastRow = stripRow;
        extent.firstByte = std::min(extent.firstByte, first[colour]);
        extent.lastByte = std::max(extent.lastByte, last[colour]);
    }
}

// One row of a monochrome strip from a source that packs its rows itself.
void RasterPage::addPackedRow(std::uint32_t stripRow) {
    std::uint8_t* out = bits_[1] + std::size_t{stripRow} * rowBytes_;
    if (!rows_.nextPacked(std::span(out, rowBytes_))) {
        failed_ = true;
        return;
    }
    extendMono(stripRow, out);
}

// Widens colour 1's extent by a packed row's first and last bytes that hold a dot.
void RasterPage::extendMono(std::uint32_t stripRow, const std::uint8_t* bits) {
    std::uint32_t first = 0;
    while (first < rowBytes_ && bits[first] == 0) ++first;
    if (first == rowBytes_) return;
    std::uint32_t last = rowBytes_ - 1;
    while (bits[last] == 0) --last;
    Extent& extent = extents_[1];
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
    const bool packed = largest == 1 && rows_.packed();
    for (std::uint32_t y = 0; y < stripRows; ++y) {
        if (packed) {
            addPackedRow(y);
            if (failed_) return;
            ++rowsTaken_;
            continue;
        }
        if (!rows_.next(row_)) {
            failed_ = true;
            return;
        }
        ++rowsTaken_;
        if (planes.monochrome()) {
            addMonoRow(y);
        } else {
            planes.apply(row_);
            addRow(y);
        }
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
