/*
 * Turns one page's lines into grey or RGB rows: the constructor derives the row format from the
 * page header, and decodeRow takes one line a call from the shared input, crops it and converts
 * it.
 */
#include "app/worker/raster_rows.hpp"

#include <algorithm>

namespace app {

RasterRows::RasterRows(RasterInput& input, const PageHeader& page, std::uint16_t printableWidth,
                       std::function<bool()> cancelled)
    : input_(input), page_(page), cancelled_(std::move(cancelled)), line_(page.bytesPerLine) {
    header_.width = std::min<std::uint32_t>(page.cropWidth, printableWidth);
    header_.height = page.height;
    header_.kind =
        page.format == PixelFormat::rgb8 ? image::PixelKind::rgb : image::PixelKind::grey;
    header_.dpiX = page.resolutionX;
    header_.dpiY = page.resolutionY;
}

bool RasterRows::decodeRow(std::span<std::uint8_t> row) {
    // ended_ stays set, so a finished page never reads into the next page's records; the remaining
    // rows are filled with white and still count as decoded.
    if (!ended_ && (cancelled_() || !input_.nextLine(line_))) ended_ = true;
    if (ended_) {
        std::fill(row.begin(), row.end(), 255);
        return true;
    }
    const std::uint32_t left = page_.cropLeft;
    switch (page_.format) {
        case PixelFormat::black1:
            for (std::uint32_t x = 0; x < header_.width; ++x) {
                const std::uint32_t bit = left + x;
                // With left = 3 and x = 7, bit is 10: byte 1, shifted right by 5. A set bit is
                // ink, so it becomes 0.
                row[x] = (line_[bit / 8] >> (7 - bit % 8)) & 1 ? 0 : 255;
            }
            break;
        case PixelFormat::black8:
            for (std::uint32_t x = 0; x < header_.width; ++x) row[x] = 255 - line_[left + x];
            break;
        case PixelFormat::grey8:
            std::copy_n(line_.begin() + left, header_.width, row.begin());
            break;
        case PixelFormat::rgb8:
            std::copy_n(line_.begin() + 3 * std::size_t{left}, 3 * std::size_t{header_.width},
                        row.begin());
            break;
    }
    return true;
}

}  // namespace app
