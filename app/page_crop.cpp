/*
 * Turns a CUPS raster page header into the PageHeader the worker gets, or refuses the page with a
 * one-line reason. It first picks between the given header and the client's own, then maps colour
 * space and depth to a pixel format, checks line length and size, and last turns the side margin
 * into a crop in pixels. Nothing is kept between calls, and `error`, written on refusal alone,
 * must not be null.
 */
#include "app/page_crop.hpp"

#include "app/profile_driver.hpp"

namespace app {

namespace {

// Colour space and depth are matched together: 8 bits mean black8 under K but grey8 under SW or W,
// and 24 bits under K give nothing.
std::optional<PixelFormat> formatOf(const cups_page_header2_t& header) {
    const unsigned bits = header.cupsBitsPerPixel;
    switch (header.cupsColorSpace) {
        case CUPS_CSPACE_K:
            if (bits == 1) return PixelFormat::black1;
            if (bits == 8) return PixelFormat::black8;
            break;
        case CUPS_CSPACE_SW:
        case CUPS_CSPACE_W:
            if (bits == 8) return PixelFormat::grey8;
            break;
        case CUPS_CSPACE_SRGB:
        case CUPS_CSPACE_RGB:
            if (bits == 24) return PixelFormat::rgb8;
            break;
        default:
            break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PageHeader> pageHeaderFor(const cups_page_header2_t& given,
                                        const cups_page_header2_t* document, std::string* error) {
    cups_page_header2_t header = given;
    if (document && document->cupsBitsPerPixel == 1 && given.cupsBitsPerPixel >= 8) {
        // PAPPL sends as many lines as its own header has, each holding the client's bits.
        header = *document;
        header.cupsHeight = given.cupsHeight;
    }
    const auto format = formatOf(header);
    if (!format) {
        *error = "raster page: colour space " + std::to_string(header.cupsColorSpace) + " at " +
                 std::to_string(header.cupsBitsPerPixel) + " bits a pixel is not supported";
        return std::nullopt;
    }
    // Multiplied in 64 bits, since width times depth can exceed 32. The check rounds up to whole
    // bytes, so 2881 pixels of 1 bit need 361; longer, padded lines pass.
    const std::uint64_t bitsPerLine = std::uint64_t{header.cupsWidth} * header.cupsBitsPerPixel;
    if (header.cupsWidth == 0 || header.HWResolution[0] == 0 ||
        header.cupsBytesPerLine < (bitsPerLine + 7) / 8) {
        *error = "raster page: " + std::to_string(header.cupsWidth) + " pixels do not fit " +
                 std::to_string(header.cupsBytesPerLine) + " bytes a line";
        return std::nullopt;
    }
    // Refused here, before PAPPL holds a line of it, naming the limit the worker keeps.
    if (header.cupsWidth > kMaxPageSide || header.cupsHeight > kMaxPageSide) {
        *error = "raster page: " + std::to_string(header.cupsWidth) + " x " +
                 std::to_string(header.cupsHeight) + " pixels is larger than the limit of " +
                 std::to_string(kMaxPageSide) + " pixels a side";
        return std::nullopt;
    }
    if (header.cupsBytesPerLine > kMaxLineBytes) {
        *error = "raster page: " + std::to_string(header.cupsBytesPerLine) +
                 " bytes a line is more than the limit of " + std::to_string(kMaxLineBytes);
        return std::nullopt;
    }
    PageHeader page;
    page.width = header.cupsWidth;
    page.height = header.cupsHeight;
    page.bytesPerLine = header.cupsBytesPerLine;
    page.format = *format;
    page.resolutionX = header.HWResolution[0];
    page.resolutionY = header.HWResolution[1];
    // The side margin in dots, to the nearest dot.
    const std::uint32_t margin =
        static_cast<std::uint32_t>((kSideMargin * std::uint64_t{page.resolutionX} + 1270) / 2540);
    // Adding 1270, half the divisor, rounds to nearest: a margin of 350 at 180 dots an inch is
    // 24.8 dots and becomes 25. On a page narrower than the margin the crop starts at its width
    // and is 0 wide, so the unsigned subtraction cannot wrap.
    page.cropLeft = margin < page.width ? margin : page.width;
    page.cropWidth = page.width - page.cropLeft;
    return page;
}

}  // namespace app
