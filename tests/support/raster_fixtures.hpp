// CUPS raster files for the filter's tests, written with libcups's own raster writer.
#pragma once

#include <cups/raster.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// What a fixture page holds at each dot: no ink, black, or (CMYK rasters) cyan.
enum class Ink { none, black, cyan };

struct RasterPageDrawing {
    cups_cspace_t space = CUPS_CSPACE_K;
    unsigned bits = 1;  // a colour
    unsigned width = 64;
    unsigned height = 48;
    unsigned resolution[2] = {180, 180};
    std::function<Ink(unsigned x, unsigned y)> ink = [](unsigned, unsigned) { return Ink::none; };
};

// The page header libcups writes for a drawing (tests change fields of it to make bad ones).
cups_page_header2_t headerFor(const RasterPageDrawing& drawing);
// One raster line of a drawing's page.
std::vector<std::uint8_t> lineFor(const RasterPageDrawing& drawing, unsigned y);

// Writes the pages to `path`: version 3 (CUPS_RASTER_WRITE) or 2 (..._COMPRESSED).
void writeRaster(const std::string& path, cups_mode_t mode,
                 const std::vector<RasterPageDrawing>& pages);
// The same with the headers given as they are, each followed by `rows` lines of its
// cupsBytesPerLine zero bytes (for headers the filter must refuse).
void writeRawRaster(const std::string& path, const std::vector<cups_page_header2_t>& headers,
                    unsigned rows);

}  // namespace testing_support
