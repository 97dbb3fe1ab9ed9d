// Writes the CUPS raster the filter benchmark prints (bench/cups_filter_bench.py): PAGES
// pages of 1-bit K at X x Y dpi, W x H dots, each looking like a page of text: lines of
// 1/10 in characters, 1/6 in apart, with gaps between words and a ragged right edge.
//
//   write_bench_raster OUT PAGES W H X Y ROWCOUNT [FORM]
//
// ROWCOUNT is the header's cupsRowCount, which rastertoepson takes from its PPD (the rows
// of one head pass: 8 on 9-pin printers, 24 on 24-pin ones). FORM is `1bit` (the default:
// uncompressed 1-bit K, as Ghostscript's cups device and gstoraster send it), `1bit-rle`
// (the same, run-length compressed) or `grey` (uncompressed 8-bit W, the text in black and
// a grey band down the left third, as a grey document page comes).
#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Deterministic dots: the same pages on every run.
std::uint32_t mix(std::uint32_t value) {
    value ^= value >> 16;
    value *= 0x7feb352dU;
    value ^= value >> 15;
    value *= 0x846ca68bU;
    return value ^ (value >> 16);
}

void textLine(std::vector<std::uint8_t>& line, unsigned y, unsigned page, unsigned width,
              unsigned xdpi, unsigned ydpi) {
    std::fill(line.begin(), line.end(), 0);
    const unsigned lineRows = ydpi / 6, glyphRows = lineRows * 7 / 10;
    const unsigned textLine = y / lineRows, inLine = y % lineRows;
    if (inLine >= glyphRows || textLine % 23 == 22) return;  // leading, and a blank line
    const unsigned cell = xdpi / 10;
    const unsigned length = width * (60 + mix(textLine * 31 + page) % 40) / 100;
    for (unsigned x = 0; x < length; ++x) {
        const unsigned character = x / cell;
        if (mix(character * 7919 + textLine * 104729 + page) % 6 == 0) continue;  // a space
        if (x % cell >= cell * 8 / 10) continue;  // between characters
        const std::uint32_t glyph = mix(character * 131 + textLine * 977 + page * 7);
        const unsigned gx = (x % cell) * 5 / cell, gy = inLine * 7 / glyphRows;
        if ((glyph >> ((gx * 7 + gy) % 32)) & 1) line[x / 8] |= 0x80 >> (x % 8);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string form = argc == 9 ? argv[8] : "1bit";
    if ((argc != 8 && argc != 9) || (form != "1bit" && form != "1bit-rle" && form != "grey")) {
        std::fprintf(stderr,
                     "usage: write_bench_raster OUT PAGES W H X Y ROWCOUNT [1bit|1bit-rle|grey]\n");
        return 2;
    }
    const bool grey = form == "grey";
    const unsigned pages = std::atoi(argv[2]), width = std::atoi(argv[3]),
                   height = std::atoi(argv[4]), xdpi = std::atoi(argv[5]),
                   ydpi = std::atoi(argv[6]), rowCount = std::atoi(argv[7]);
    const int fd = ::open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        std::perror(argv[1]);
        return 2;
    }
    cups_raster_t* raster =
        cupsRasterOpen(fd, form == "1bit-rle" ? CUPS_RASTER_WRITE_COMPRESSED : CUPS_RASTER_WRITE);
    cups_page_header2_t header;
    std::memset(&header, 0, sizeof header);
    header.cupsWidth = width;
    header.cupsHeight = height;
    header.cupsBitsPerColor = grey ? 8 : 1;
    header.cupsBitsPerPixel = grey ? 8 : 1;
    header.cupsBytesPerLine = grey ? width : (width + 7) / 8;
    header.cupsColorSpace = grey ? CUPS_CSPACE_W : CUPS_CSPACE_K;
    header.cupsColorOrder = CUPS_ORDER_CHUNKED;
    header.cupsNumColors = 1;
    header.cupsRowCount = rowCount;
    header.HWResolution[0] = xdpi;
    header.HWResolution[1] = ydpi;
    header.PageSize[0] = width * 72 / xdpi;
    header.PageSize[1] = height * 72 / ydpi;
    header.NumCopies = 1;
    std::vector<std::uint8_t> bits((width + 7) / 8), line(header.cupsBytesPerLine);
    for (unsigned page = 0; page < pages; ++page) {
        cupsRasterWriteHeader2(raster, &header);
        for (unsigned y = 0; y < height; ++y) {
            textLine(bits, y, page, width, xdpi, ydpi);
            if (grey) {
                for (unsigned x = 0; x < width; ++x) {
                    const bool ink = (bits[x / 8] >> (7 - x % 8)) & 1;
                    line[x] = ink ? 0 : x < width / 3 ? std::uint8_t(96 + x * 128 / width) : 255;
                }
            } else {
                line = bits;
            }
            cupsRasterWritePixels(raster, line.data(), static_cast<unsigned>(line.size()));
        }
    }
    cupsRasterClose(raster);
    ::close(fd);
    return 0;
}
