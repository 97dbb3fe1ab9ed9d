/*
 * Draws fills, lines and patterns dot by dot into plain bit planes, a simple model of strip and
 * page drawing. ModelPage passes each drawing call to all its strips, and each ModelStrip keeps
 * only the dots that fall in its own rows and width. Drawing calls use page coordinates, while the
 * strip's dot lookup counts rows from the top of its buffer. placePattern instead writes a pattern
 * into the host's scratch memory, as a descriptor followed by its bits.
 */
#include "tests/support/harness/dot_model.hpp"

#include <algorithm>
#include <cstring>

#include "interface/host_interface.hpp"
#include "platform/little_endian.hpp"

namespace testing_support {

namespace {

constexpr std::uint32_t kLastPageRow = 0xFFFF;

}  // namespace

platform::Addr placePattern(host::Host& host, const FillPattern& pattern) {
    namespace desc = hostif::patternDesc;
    // The descriptor and bits together must fit in 16 bits, since the size is narrowed here.
    const auto size = static_cast<std::uint16_t>(desc::bytes + pattern.bits.size());
    const platform::Addr record = host.allocateScratch(size);
    std::uint8_t* bytes = host.scratch(record, size);
    // Descriptor bytes that no store below sets keep 0xEE, so they do not pass for zeros.
    std::memset(bytes, 0xEE, desc::bytes);
    platform::storeU16(bytes + desc::height, pattern.height);
    platform::storeU16(bytes + desc::width, pattern.width);
    // The bits sit straight after the descriptor in the same allocation, so their address is the
    // record's plus the descriptor size.
    platform::storeU32(bytes + desc::bits, platform::addOffset(record, desc::bytes));
    platform::storeU16(bytes + desc::startRow, pattern.startRow);
    platform::storeU16(bytes + desc::startBit, pattern.startBit);
    if (!pattern.bits.empty()) {
        std::memcpy(bytes + desc::bytes, pattern.bits.data(), pattern.bits.size());
    }
    return record;
}

std::vector<Dot> lineWalk(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1) {
    std::vector<Dot> dots;
    walkLine(x0, y0, x1, y1, [&](std::uint32_t x, std::uint32_t y) { dots.push_back({x, y}); });
    return dots;
}

// Strip 2 of 24 rows covers page rows 48 to 71. Strip 655 of 100 rows starts at 65500 and is cut
// to end at 65535, though its buffer keeps full size. A strip with no rows gets top 1 and bottom
// 0, an empty range that the drawing loops never enter.
ModelStrip::ModelStrip(std::uint16_t rowBytes, std::uint16_t rowsPerStrip, std::uint16_t stripIndex,
                       unsigned planes, std::uint8_t background)
    : rowDots_(rowBytes * 8u),
      rowBytes_(rowBytes),
      top_(std::uint32_t{stripIndex} * rowsPerStrip),
      bottom_(std::min(top_ + rowsPerStrip - 1, kLastPageRow)),
      planes_(planes, std::vector<std::uint8_t>(std::size_t{rowBytes} * rowsPerStrip, background)) {
    // Page rows end at 0xFFFF: a strip that would begin past it holds none.
    if (rowsPerStrip == 0 || top_ > kLastPageRow) bottom_ = 0, top_ = 1;
}

void ModelStrip::setPlane(unsigned index, std::vector<std::uint8_t> bytes) {
    // Short data is padded with zeros and long data cut, so the plane keeps the size that dot and
    // put index into.
    bytes.resize(planes_[index].size());
    planes_[index] = std::move(bytes);
}

void ModelStrip::fill(std::uint8_t value) {
    for (auto& plane : planes_) std::fill(plane.begin(), plane.end(), value);
}

bool ModelStrip::dot(unsigned plane, std::uint32_t x, std::uint32_t bufferRow) const {
    // The leftmost dot is the top bit of its byte: x = 10 is byte 1, bit 5.
    return (planes_[plane][bufferRow * rowBytes_ + x / 8] >> (7 - x % 8)) & 1;
}

// The caller must have clipped already: row has to lie in this strip and x within its width, as
// neither is checked.
void ModelStrip::put(std::uint32_t x, std::uint32_t row, std::uint16_t colour) {
    const std::size_t at = (row - top_) * rowBytes_ + x / 8;
    const auto mask = static_cast<std::uint8_t>(0x80u >> (x % 8));
    for (unsigned plane = 0; plane < planes_.size(); ++plane) {
        std::uint8_t& byte = planes_[plane][at];
        // Bit n of the colour belongs to plane n, and planes whose bit is 0 are cleared. With
        // three planes, colour 5 sets planes 0 and 2 and clears plane 1.
        byte = (colour >> plane) & 1 ? byte | mask : byte & ~mask;
    }
}

void ModelStrip::rect(std::uint16_t x, std::uint16_t y, std::uint32_t w, std::uint32_t h,
                      std::uint16_t colour) {
    // With y and h both 0, y + h - 1 would wrap to the largest value and fill the strip down to
    // its bottom.
    if (w == 0 || h == 0) return;
    // A rectangle may begin above the strip: with 24-row strips, y = 20 and h = 10 give rows 20 to
    // 23 in strip 0 and 24 to 29 in strip 1.
    const std::uint32_t firstRow = std::max<std::uint32_t>(y, top_);
    const std::uint32_t lastRow = std::min<std::uint32_t>(y + h - 1, bottom_);
    const std::uint32_t endDot = std::min<std::uint32_t>(x + w, rowDots_);
    for (std::uint32_t row = firstRow; row <= lastRow; ++row) {
        for (std::uint32_t dot = x; dot < endDot; ++dot) put(dot, row, colour);
    }
}

void ModelStrip::line(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1,
                      std::uint16_t colour) {
    // The whole line is walked from its real start and filtered afterwards; clipping the end
    // points first could change which dots it passes through.
    walkLine(x0, y0, x1, y1, [&](std::uint32_t x, std::uint32_t y) {
        if (holdsRow(y) && x < rowDots_) put(x, y, colour);
    });
}

void ModelStrip::pattern(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
                         const FillPattern& p, std::uint16_t colour) {
    // Unlike rect, a pattern is drawn only by the strip that holds its first row. With 24-row
    // strips, y = 20 and h = 10 give rows 20 to 23 and nothing in the next strip.
    if (p.width == 0 || p.height == 0 || w == 0 || h == 0 || !holdsRow(y)) return;
    const std::uint32_t lastRow = std::min<std::uint32_t>(std::uint32_t{y} + h - 1, bottom_);
    const std::uint32_t endDot = std::min<std::uint32_t>(std::uint32_t{x} + w, rowDots_);
    for (std::uint32_t row = y; row <= lastRow; ++row) {
        for (std::uint32_t dot = x; dot < endDot; ++dot) {
            // The pattern is asked relative to the rectangle's corner, and dots it does not cover
            // keep what they had.
            if (p.covers(dot - x, row - y)) put(dot, row, colour);
        }
    }
}

ModelPage::ModelPage(std::uint16_t rowBytes, std::uint16_t rowsPerStrip, std::uint32_t strips,
                     unsigned planes)
    : rowBytes_(rowBytes),
      rowsPerStrip_(rowsPerStrip),
      planes_(planes),
      rows_(std::min<std::uint32_t>(std::uint32_t{rowsPerStrip} * strips, kLastPageRow + 1)) {
    // Strips below the page's last row would hold no rows of it.
    const std::uint32_t held = rowsPerStrip == 0 ? 0 : (rows_ + rowsPerStrip - 1) / rowsPerStrip;
    // The count is rounded up to include a partly used last strip: 65536 rows in strips of 100
    // need 656, the last holding 36. A strip height of 0 gives no strips.
    for (std::uint32_t strip = 0; strip < held; ++strip) {
        strips_.emplace_back(rowBytes, rowsPerStrip, static_cast<std::uint16_t>(strip), planes, 0);
    }
}

bool ModelPage::dot(unsigned plane, std::uint32_t x, std::uint32_t y) const {
    // Row 50 with 24-row strips is row 2 of strip 2; y must be below the page's row count.
    return strips_[y / rowsPerStrip_].dot(plane, x, y % rowsPerStrip_);
}

void ModelPage::fill(std::uint8_t value) {
    for (ModelStrip& strip : strips_) strip.fill(value);
}

void ModelPage::vline(std::uint16_t x, std::uint16_t y, std::uint16_t length,
                      std::uint16_t colour) {
    // The column is a rectangle one dot wide, so each strip's own clipping joins the pieces across
    // strip borders.
    for (ModelStrip& strip : strips_) strip.rect(x, y, 1, length, colour);
}

void ModelPage::hspan(std::uint16_t x, std::uint16_t y, std::uint16_t length,
                      std::uint16_t colour) {
    for (ModelStrip& strip : strips_) strip.rect(x, y, length, 1, colour);
}

void ModelPage::rect(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
                     std::uint16_t colour) {
    for (ModelStrip& strip : strips_) strip.rect(x, y, w, h, colour);
}

void ModelPage::line(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1,
                     std::uint16_t colour) {
    for (ModelStrip& strip : strips_) strip.line(x0, y0, x1, y1, colour);
}

void ModelPage::pattern(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
                        const FillPattern& pattern, std::uint16_t colour) {
    for (ModelStrip& strip : strips_) strip.pattern(x, y, w, h, pattern, colour);
}

}  // namespace testing_support
