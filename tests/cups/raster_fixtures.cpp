/*
 * Builds CUPS raster files from page descriptions whose ink function decides every pixel. The line
 * builder derives its length from the same header function that the page writer uses, so lines and
 * headers agree. Described pages go through the CUPS library, while the raw writer puts given
 * headers on disk unaltered, followed by blank lines.
 */
#include "tests/cups/raster_fixtures.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace testing_support {

cups_page_header2_t headerFor(const RasterPageSpec& spec) {
    cups_page_header2_t header;
    std::memset(&header, 0, sizeof header);
    const unsigned colours = spec.space == CUPS_CSPACE_CMYK ? 4 : 1;
    header.cupsWidth = spec.width;
    header.cupsHeight = spec.height;
    header.cupsBitsPerColor = spec.bits;
    header.cupsBitsPerPixel = spec.bits * colours;
    // Rounded up to whole bytes: 10 pixels of 1 bit give (10 + 7) / 8 = 2.
    header.cupsBytesPerLine = (spec.width * header.cupsBitsPerPixel + 7) / 8;
    header.cupsColorSpace = spec.space;
    header.cupsColorOrder = CUPS_ORDER_CHUNKED;
    header.cupsNumColors = colours;
    header.HWResolution[0] = spec.resolution[0];
    header.HWResolution[1] = spec.resolution[1];
    // In points, cut to a whole number: 1440 dots at 180 an inch give 576. Neither resolution may
    // be 0.
    header.PageSize[0] = spec.width * 72 / spec.resolution[0];
    header.PageSize[1] = spec.height * 72 / spec.resolution[1];
    header.NumCopies = 1;
    return header;
}

std::vector<std::uint8_t> lineFor(const RasterPageSpec& spec, unsigned y) {
    const cups_page_header2_t header = headerFor(spec);
    std::vector<std::uint8_t> line(header.cupsBytesPerLine, 0);
    for (unsigned x = 0; x < spec.width; ++x) {
        const Ink ink = spec.ink(x, y);
        const bool dot = ink != Ink::none;
        if (spec.bits == 1) {
            // K: a set bit prints; W: a clear one.
            const bool set = spec.space == CUPS_CSPACE_K ? dot : !dot;
            // The leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1. Bits past the width
            // stay 0.
            if (set) line[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        } else if (spec.space == CUPS_CSPACE_CMYK) {
            // Bytes 1 and 2, magenta and yellow, keep the 0 the line began with.
            line[4 * x + 0] = ink == Ink::cyan ? 255 : 0;
            line[4 * x + 3] = ink == Ink::black ? 255 : 0;
        } else {
            const bool inkIsHigh = spec.space == CUPS_CSPACE_K;
            line[x] = dot == inkIsHigh ? 255 : 0;
        }
    }
    return line;
}

void writeRaster(const std::string& path, cups_mode_t mode,
                 const std::vector<RasterPageSpec>& pages) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    cups_raster_t* raster = cupsRasterOpen(fd, mode);
    for (const RasterPageSpec& spec : pages) {
        cups_page_header2_t header = headerFor(spec);
        cupsRasterWriteHeader2(raster, &header);
        for (unsigned y = 0; y < spec.height; ++y) {
            std::vector<std::uint8_t> line = lineFor(spec, y);
            cupsRasterWritePixels(raster, line.data(), static_cast<unsigned>(line.size()));
        }
    }
    // This leaves the descriptor open, so it is closed separately, and only afterwards.
    cupsRasterClose(raster);
    ::close(fd);
}

void writeRawRaster(const std::string& path, const std::vector<cups_page_header2_t>& headers,
                    unsigned rows) {
    // Version 3 is the sync word, then each header as it lies in memory, then its lines.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const char sync[4] = {'3', 'S', 'a', 'R'};  // CUPS_RASTER_SYNC in little-endian order
    [[maybe_unused]] ssize_t written = ::write(fd, sync, sizeof sync);
    for (const cups_page_header2_t& header : headers) {
        written = ::write(fd, &header, sizeof header);
        // The remainder bounds the buffer whatever the header claims: 65546 gives lines of 10
        // bytes, 65536 gives none and the header stands alone. The number of lines comes from
        // rows, not from cupsHeight.
        const std::vector<std::uint8_t> line(header.cupsBytesPerLine % 65536, 0);
        for (unsigned y = 0; y < rows && !line.empty(); ++y) {
            written = ::write(fd, line.data(), line.size());
        }
    }
    ::close(fd);
}

}  // namespace testing_support
