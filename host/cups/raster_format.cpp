/*
 * Turns a CUPS page header into a format the page job can use, or into a one-line error naming the
 * first field that does not fit. The checks build on each other: the colour space gives the number
 * of colours, which decides the bits allowed, and these with the width give the bytes a row must
 * have. A second check, made for each page before it prints, compares the format with the printer
 * profile. Both write the error only on failure, and then without testing the pointer.
 */
#include "host/cups/raster_format.hpp"

#include <cstring>

namespace host {

namespace {

// An enumerated header field as the number the stream holds: a header is bytes from
// outside, and a value no enumerator names may not be read as the enumeration.
template <class Enumeration>
std::uint32_t rawValue(const Enumeration& field) {
    // The copy below takes four bytes from the field, so an enumeration of another size would be
    // read short or past its end.
    static_assert(sizeof(Enumeration) == sizeof(std::uint32_t));
    std::uint32_t value;
    std::memcpy(&value, &field, sizeof value);
    return value;
}

std::string field(const char* name, std::uint32_t value) {
    return std::string(name) + " " + std::to_string(value);
}

// A colour space that prints: what its colours are and how many make a dot.
struct PrintedSpace {
    RasterColours colours;
    std::uint32_t count;
};

// Takes the raw number, so values outside the enumeration also reach the default and are refused.
// RGB spaces are refused too: a format made from a header never has RasterColours::rgb.
std::optional<PrintedSpace> printedSpace(std::uint32_t space) {
    switch (space) {
        case CUPS_CSPACE_K:
            return PrintedSpace{RasterColours::black, 1};
        case CUPS_CSPACE_W:
        case CUPS_CSPACE_SW:
            return PrintedSpace{RasterColours::white, 1};
        case CUPS_CSPACE_CMYK:
            return PrintedSpace{RasterColours::cmyk, 4};
        default:
            return std::nullopt;
    }
}

}  // namespace

std::string RasterFormat::resolutionKeyword() const {
    // Both numbers are written even when they are equal, and PpdProfiles::forRaster builds its key
    // from this, so the PPD's options must be spelled the same way.
    return std::to_string(resolution[0]) + "x" + std::to_string(resolution[1]) + "dpi";
}

std::optional<RasterFormat> checkRasterHeader(const cups_page_header2_t& header,
                                              std::string* error) {
    RasterFormat format;
    format.width = header.cupsWidth;
    format.height = header.cupsHeight;
    format.bytesPerLine = header.cupsBytesPerLine;
    format.bitsPerColour = header.cupsBitsPerColor;
    format.resolution[0] = header.HWResolution[0];
    format.resolution[1] = header.HWResolution[1];

    const std::uint32_t space = rawValue(header.cupsColorSpace);
    const std::optional<PrintedSpace> printed = printedSpace(space);
    if (!printed) {
        *error = field("cupsColorSpace", space) +
                 ": only K, W, sW and CMYK rasters print (the PPD's ColorModel asks for them)";
        return std::nullopt;
    }
    format.colours = printed->colours;
    const std::uint32_t colourCount = printed->count;
    if (const std::uint32_t order = rawValue(header.cupsColorOrder); order != CUPS_ORDER_CHUNKED) {
        *error = field("cupsColorOrder", order) + ": only chunky colour order (0) prints";
        return std::nullopt;
    }
    // One bit a dot is accepted only with a single colour; CMYK needs 8 bits for each.
    const bool bitsPrint =
        format.bitsPerColour == 8 || (format.bitsPerColour == 1 && colourCount == 1);
    if (!bitsPrint) {
        *error = field("cupsBitsPerColor", format.bitsPerColour) +
                 (colourCount == 1 ? ": grey rasters have 1 or 8 bits a dot"
                                   : ": CMYK rasters have 8 bits a colour");
        return std::nullopt;
    }
    // The product is 1, 8 or 32 by now, so it cannot overflow, and the row length below can rely
    // on the header's pixel size.
    if (header.cupsBitsPerPixel != format.bitsPerColour * colourCount) {
        *error = field("cupsBitsPerPixel", header.cupsBitsPerPixel) + " with " +
                 field("cupsBitsPerColor", format.bitsPerColour) + " and " +
                 std::to_string(colourCount) + " colour" + (colourCount == 1 ? "" : "s");
        return std::nullopt;
    }
    if (format.width == 0 || format.width > kMostRasterDots) {
        *error = field("cupsWidth", format.width) + ": a page is 1 to " +
                 std::to_string(kMostRasterDots) + " dots wide";
        return std::nullopt;
    }
    if (format.height == 0 || format.height > kMostRasterRows) {
        *error = field("cupsHeight", format.height) + ": a page is 1 to " +
                 std::to_string(kMostRasterRows) + " rows high";
        return std::nullopt;
    }
    const std::uint64_t lineBits = std::uint64_t{format.width} * header.cupsBitsPerPixel;
    // Rows are rounded up to whole bytes and must match exactly, so padded rows are refused: 1441
    // dots of 1 bit need (1441 + 7) / 8 = 181 bytes, and 100 CMYK dots need 400.
    if (format.bytesPerLine != (lineBits + 7) / 8) {
        *error = field("cupsBytesPerLine", format.bytesPerLine) + ": " +
                 field("cupsWidth", format.width) + " of " +
                 std::to_string(header.cupsBitsPerPixel) + " bits needs " +
                 std::to_string((lineBits + 7) / 8);
        return std::nullopt;
    }
    if (format.resolution[0] == 0 || format.resolution[1] == 0) {
        *error = "HWResolution " + std::to_string(format.resolution[0]) + "x" +
                 std::to_string(format.resolution[1]) + ": no resolution";
        return std::nullopt;
    }
    return format;
}

bool rasterFitsProfile(const RasterFormat& format, const Profile& profile, std::string* error) {
    // Both directions must match exactly, as nothing here scales. Width is not compared: a raster
    // wider than the profile is cropped by the page printer.
    if (format.resolution[0] != profile.resolution[0] ||
        format.resolution[1] != profile.resolution[1]) {
        *error = "the raster is " + format.resolutionKeyword() + ", and profile " + profile.stem +
                 " prints " + std::to_string(profile.resolution[0]) + "x" +
                 std::to_string(profile.resolution[1]) + "dpi";
        return false;
    }
    // Only CMYK counts as colour here, so an RGB format passes with a profile of fewer planes and
    // its greys are printed.
    if (format.colour() && profile.pagePlanes() < 4) {
        *error = "the raster is CMYK, and profile " + profile.stem + " prints " +
                 std::to_string(profile.pagePlanes()) + " plane" +
                 (profile.pagePlanes() == 1 ? "" : "s") + "; choose a grey colour mode";
        return false;
    }
    return true;
}

}  // namespace host
