// What a CUPS raster page header promises, checked once before any of its rows is read or
// any buffer is sized by it: the page job then trusts the format.
#pragma once

#include <cups/raster.h>

#include <cstdint>
#include <optional>
#include <string>

#include "host/profile/profile.hpp"

namespace host {

// The tallest and widest raster page the filter accepts, in dots: the page job counts the
// rows of a page in 16 bits, and a line of 65,535 CMYK dots is 256 KiB.
constexpr std::uint32_t kMostRasterRows = 0xFFFF;
constexpr std::uint32_t kMostRasterDots = 0xFFFF;

enum class RasterColours {
    black,  // K: 1 bit (a set bit prints) or 8 bits (255 is full ink)
    white,  // W or sW: 1 bit (a clear bit prints) or 8 bits (0 is full ink)
    cmyk,   // chunky CMYK, 8 bits a colour
    rgb,    // chunky sRGB, 8 bits a colour: the printer application's colour pages
};

struct RasterFormat {
    RasterColours colours = RasterColours::black;
    std::uint32_t bitsPerColour = 1;  // 1 or 8
    std::uint32_t width = 0;          // dots a row
    std::uint32_t height = 0;         // rows
    std::uint32_t bytesPerLine = 0;
    std::uint32_t resolution[2] = {0, 0};  // dots per inch: horizontal, vertical

    // Printed in colour only: a profile without colour planes refuses it.
    bool colour() const { return colours == RasterColours::cmyk; }
    // Three samples a pixel to the halftoner, which prints an RGB page's greys on a mono
    // printer.
    bool rgbPixels() const {
        return colours == RasterColours::cmyk || colours == RasterColours::rgb;
    }
    // "180x180dpi", the form of a PPD's Resolution choices.
    std::string resolutionKeyword() const;
};

// Checks a header as libcups read it; on a fault returns nothing and sets `error` to one
// line naming the header field and what is wrong.
std::optional<RasterFormat> checkRasterHeader(const cups_page_header2_t& header,
                                              std::string* error);

// Checks that a profile prints the raster as drawn: the same resolution, and planes for a
// colour raster. `error` names the profile.
bool rasterFitsProfile(const RasterFormat& format, const Profile& profile, std::string* error);

}  // namespace host
