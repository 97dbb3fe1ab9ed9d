// The largest pictures the readers accept. Larger ones are refused with one line naming the
// file, before any of their rows is decoded (README "Limits" lists them).
#pragma once

#include <cstdint>

namespace image {

// Pixels along either side of a PNG, JPEG or Netpbm image.
constexpr std::uint32_t kMaxImageSide = 65'535;
// Pixels of one image, width times height: rows are decoded one at a time, so this bounds
// the time a picture can take rather than memory.
constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 30;
// An interlaced PNG is decoded whole before its first row is known; its decoded bytes are
// held in memory and may not exceed this.
constexpr std::uint64_t kMaxHeldImageBytes = std::uint64_t{256} << 20;
// Either side of a PDF page, in points (1/72 in): 200 in.
constexpr double kMaxPdfPagePoints = 200.0 * 72.0;
// The pixels of a PDF page rendered in one call. poppler interprets the whole page for every
// call, so a page is rendered whole when it fits (an A4 page in colour at 360 x 180 dpi takes
// 19 MB) and in as few slices of this size as it takes when it does not.
constexpr std::uint64_t kMaxPdfSliceBytes = std::uint64_t{32} << 20;
// A PDF read from standard input is held whole, as poppler needs to seek in it.
constexpr std::uint64_t kMaxPdfInputBytes = std::uint64_t{512} << 20;
// Maximum value of a Netpbm image (PGM and PPM allow 1 to 65535).
constexpr std::uint32_t kMaxNetpbmMaxval = 65'535;

}  // namespace image

#include <string>

namespace image {

// Empty when a picture of `width` × `height` pixels is within the limits above, else the
// one-line reason.
inline std::string checkImageSize(std::uint64_t width, std::uint64_t height) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width == 0 || height == 0) return "the image has no pixels (" + size + ")";
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
        return "the image is " + size + " pixels, larger than the limit of " +
               std::to_string(kMaxImageSide) + " a side and " + std::to_string(kMaxImagePixels) +
               " pixels";
    }
    return {};
}

}  // namespace image
