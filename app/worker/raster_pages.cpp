#include "app/worker/raster_pages.hpp"

#include <algorithm>
#include <cstring>

namespace app {

namespace {

host::RasterColours coloursOf(PixelFormat format) {
    switch (format) {
        case PixelFormat::black1:
        case PixelFormat::black8:
            return host::RasterColours::black;
        case PixelFormat::grey8:
            return host::RasterColours::white;
        case PixelFormat::rgb8:
            break;
    }
    return host::RasterColours::rgb;
}

std::uint32_t samplesOf(PixelFormat format) {
    return format == PixelFormat::rgb8 ? 3 : 1;
}

}  // namespace

RasterPages::Next RasterPages::nextPage(host::RasterFormat* format, std::string* error) {
    if (cancelled_()) return Next::end;  // the pages not begun are not printed
    const std::optional<PageHeader> header = input_.nextPage();
    if (!header) {
        if (input_.error().empty()) return Next::end;
        *error = input_.error();
        return Next::bad;
    }
    ++pages_;
    page_ = *header;
    line_.resize(page_.bytesPerLine);
    // The input checked the header against its limits; the columns kept become the page.
    host::RasterFormat kept;
    kept.colours = coloursOf(page_.format);
    kept.bitsPerColour = page_.format == PixelFormat::black1 ? 1 : 8;
    kept.width = page_.cropWidth;
    kept.height = page_.height;
    kept.bytesPerLine = page_.format == PixelFormat::black1
                            ? (page_.cropWidth + 7) / 8
                            : page_.cropWidth * samplesOf(page_.format);
    kept.resolution[0] = page_.resolutionX;
    kept.resolution[1] = page_.resolutionY;
    *format = kept;
    return Next::page;
}

bool RasterPages::readRow(std::span<std::uint8_t> row) {
    if (cancelled_()) return false;
    // A line of the printable columns alone is read as it comes.
    if (page_.cropLeft == 0 && row.size() == line_.size()) return input_.nextLine(row);
    if (!input_.nextLine(line_)) return false;
    if (page_.format != PixelFormat::black1) {
        const std::size_t samples = samplesOf(page_.format);
        std::memcpy(row.data(), line_.data() + samples * page_.cropLeft, row.size());
        return true;
    }
    // 1-bit lines are shifted left by the columns dropped, a byte at a time.
    const std::size_t first = page_.cropLeft / 8;
    const unsigned shift = page_.cropLeft % 8;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const std::size_t at = first + i;
        const unsigned next = shift != 0 && at + 1 < line_.size() ? line_[at + 1] : 0;
        row[i] = static_cast<std::uint8_t>(line_[at] << shift | next >> (8 - shift));
    }
    return true;
}

std::string RasterPages::cutShort(std::uint32_t, std::uint32_t) const {
    // Lines the page did not send print blank, and so does a page the job was cancelled in.
    if (cancelled_()) return "";
    return input_.error();
}

}  // namespace app
