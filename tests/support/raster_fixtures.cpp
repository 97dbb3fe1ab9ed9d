/*
 * Turns drawings, given as a function from dot to ink, into CUPS raster files. writeRaster takes
 * each page's header from headerFor and its rows from lineFor, and lets libcups encode them.
 * lineFor sizes its row by the same headerFor, so header and pixel data agree. writeRawRaster goes
 * round libcups and writes the bytes itself, so that it can store headers which contradict
 * themselves.
 */
#include "tests/support/raster_fixtures.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace testing_support {

cups_page_header2_t headerFor(const RasterPageDrawing& drawing) {
    cups_page_header2_t header;
    // Fields not set below stay zero, and so do the unused bytes of the strings.
    std::memset(&header, 0, sizeof header);
    const unsigned colours = drawing.space == CUPS_CSPACE_CMYK ? 4 : 1;
    header.cupsWidth = drawing.width;
    header.cupsHeight = drawing.height;
    header.cupsBitsPerColor = drawing.bits;
    header.cupsBitsPerPixel = drawing.bits * colours;
    // Rounded up to whole bytes: 64 dots of 1 bit take 8 bytes, 65 take 9.
    header.cupsBytesPerLine = (drawing.width * header.cupsBitsPerPixel + 7) / 8;
    header.cupsColorSpace = drawing.space;
    header.cupsColorOrder = CUPS_ORDER_CHUNKED;
    header.cupsNumColors = colours;
    header.HWResolution[0] = drawing.resolution[0];
    header.HWResolution[1] = drawing.resolution[1];
    // Whole points, rounded down: 64 dots at 180 dpi are 25.6 points, stored as 25.
    header.PageSize[0] = drawing.width * 72 / drawing.resolution[0];
    header.PageSize[1] = drawing.height * 72 / drawing.resolution[1];
    header.NumCopies = 1;
    return header;
}

// Any depth other than 1 is written as one byte a colour, so such drawings must use 8 bits.
std::vector<std::uint8_t> lineFor(const RasterPageDrawing& drawing, unsigned y) {
    const cups_page_header2_t header = headerFor(drawing);
    std::vector<std::uint8_t> line(header.cupsBytesPerLine, 0);
    for (unsigned x = 0; x < drawing.width; ++x) {
        const Ink ink = drawing.ink(x, y);
        const bool dot = ink != Ink::none;
        if (drawing.bits == 1) {
            // K: a set bit prints; W: a clear one.
            const bool set = drawing.space == CUPS_CSPACE_K ? dot : !dot;
            // The leftmost dot is the highest bit: x = 10 sets 0x20 in byte 1.
            if (set) line[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        } else if (drawing.space == CUPS_CSPACE_CMYK) {
            // Bytes run C, M, Y, K for each dot; magenta and yellow keep the zero the row began
            // with.
            line[4 * x + 0] = ink == Ink::cyan ? 255 : 0;
            line[4 * x + 3] = ink == Ink::black ? 255 : 0;
        } else {
            const bool inkIsHigh = drawing.space == CUPS_CSPACE_K;
            // In K a dot is 255 and bare paper 0. In the other single-colour spaces high means
            // light, so a dot is 0 and paper 255.
            line[x] = dot == inkIsHigh ? 255 : 0;
        }
    }
    return line;
}

void writeRaster(const std::string& path, cups_mode_t mode,
                 const std::vector<RasterPageDrawing>& pages) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The mode alone decides whether the pixels are compressed; the rows handed over are the same.
    cups_raster_t* raster = cupsRasterOpen(fd, mode);
    for (const RasterPageDrawing& drawing : pages) {
        cups_page_header2_t header = headerFor(drawing);
        cupsRasterWriteHeader2(raster, &header);
        for (unsigned y = 0; y < drawing.height; ++y) {
            std::vector<std::uint8_t> line = lineFor(drawing, y);
            cupsRasterWritePixels(raster, line.data(), static_cast<unsigned>(line.size()));
        }
    }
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
        // The remainder keeps a row small however large the header's claim: 70000 gives 4464
        // bytes. A multiple of 65536, or 0, gives an empty row, and the loop below then writes
        // none.
        const std::vector<std::uint8_t> line(header.cupsBytesPerLine % 65536, 0);
        for (unsigned y = 0; y < rows && !line.empty(); ++y) {
            written = ::write(fd, line.data(), line.size());
        }
    }
    ::close(fd);
}

}  // namespace testing_support
