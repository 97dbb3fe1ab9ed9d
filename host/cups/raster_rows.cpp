#include "host/cups/raster_rows.hpp"

#include <algorithm>
#include <cstring>

#include "interface/host_interface.hpp"

namespace host {

namespace {

image::HalftoneOptions halftoneOptions(bool fourColour) {
    image::HalftoneOptions options;
    options.fourColour = fourColour;
    return options;
}

}  // namespace

RasterRows::RasterRows(RasterSource& reader, const RasterFormat& format, std::uint32_t width,
                       bool fourColour)
    : reader_(reader),
      format_(format),
      width_(std::min(width, format.width)),
      ink_(fourColour ? hostif::colour::black : hostif::colour::mono),
      line_(format.bytesPerLine),
      halftoner_(halftoneOptions(fourColour), width_),
      packed_(format.bitsPerColour == 1 && !fourColour) {
    if (format.bitsPerColour == 8)
        pixels_.resize(std::size_t{width_} * (format.rgbPixels() ? 3 : 1));
    for (int byte = 0; byte < 256; ++byte) {
        for (int bit = 0; bit < 8; ++bit) expanded_[byte][bit] = (byte >> (7 - bit)) & 1 ? ink_ : 0;
    }
}

bool RasterRows::readLine() {
    if (truncated_ || rowsRead_ == format_.height) return false;
    if (!reader_.readRow(line_)) {
        truncated_ = true;
        return false;
    }
    ++rowsRead_;
    return true;
}

bool RasterRows::next(std::span<std::uint8_t> colours) {
    if (!readLine()) {
        std::fill(colours.begin(), colours.begin() + width_, std::uint8_t{0});
        return true;
    }
    if (format_.bitsPerColour == 1) {
        bitsToColours(colours);
        return true;
    }
    toPixels();
    halftoner_.row(pixels_, format_.rgbPixels() ? image::PixelKind::rgb : image::PixelKind::grey,
                   colours);
    return true;
}

bool RasterRows::nextPacked(std::span<std::uint8_t> bits) {
    const std::size_t bytes = (width_ + 7) / 8;
    // A K raster that needs no cropping is read straight into the page's pattern.
    if (format_.colours == RasterColours::black && bytes == format_.bytesPerLine && !truncated_ &&
        rowsRead_ < format_.height) {
        if (reader_.readRow(bits.first(bytes))) {
            ++rowsRead_;
            if (width_ % 8 != 0)
                bits[bytes - 1] &= static_cast<std::uint8_t>(0xFF00u >> (width_ % 8));
            return true;
        }
        truncated_ = true;
    }
    if (!readLine()) {
        std::fill(bits.begin(), bits.begin() + bytes, std::uint8_t{0});
        return true;
    }
    // K: a set bit is a dot; W: a clear bit is. Bits past the kept width are cleared.
    if (format_.colours == RasterColours::black) {
        std::memcpy(bits.data(), line_.data(), bytes);
    } else {
        for (std::size_t i = 0; i < bytes; ++i) bits[i] = static_cast<std::uint8_t>(~line_[i]);
    }
    if (width_ % 8 != 0) bits[bytes - 1] &= static_cast<std::uint8_t>(0xFF00u >> (width_ % 8));
    return true;
}

bool RasterRows::skipRows(std::uint32_t count) {
    std::vector<std::uint8_t> colours(width_);
    bool inked = false;
    for (std::uint32_t row = 0; row < count; ++row) {
        next(colours);
        inked = inked ||
                std::any_of(colours.begin(), colours.end(), [](std::uint8_t c) { return c != 0; });
    }
    return inked;
}

void RasterRows::bitsToColours(std::span<std::uint8_t> colours) const {
    // Eight dots at a time through a table of each byte's eight colours, leftmost first.
    // K: a set bit is a dot; W: a clear bit is.
    const std::uint8_t flip = format_.colours == RasterColours::black ? 0x00 : 0xFF;
    const std::uint32_t whole = width_ / 8;
    for (std::uint32_t i = 0; i < whole; ++i) {
        std::memcpy(&colours[8 * i], expanded_[line_[i] ^ flip].data(), 8);
    }
    for (std::uint32_t x = 8 * whole; x < width_; ++x) {
        const std::uint8_t bit = ((line_[x >> 3] ^ flip) >> (7 - (x & 7))) & 1;
        colours[x] = bit != 0 ? ink_ : 0;
    }
}

void RasterRows::toPixels() {
    switch (format_.colours) {
        case RasterColours::white:
            std::copy_n(line_.begin(), width_, pixels_.begin());
            break;
        case RasterColours::black:
            for (std::uint32_t x = 0; x < width_; ++x) pixels_[x] = 255 - line_[x];
            break;
        case RasterColours::cmyk:
            // CMYK back to the RGB it stands for over white paper; the halftoner separates it
            // again, printing the grey part of a colour in black.
            for (std::uint32_t x = 0; x < width_; ++x) cmyk_.toRgb(&line_[4 * x], &pixels_[3 * x]);
            break;
        case RasterColours::rgb:
            std::copy_n(line_.begin(), 3 * std::size_t{width_}, pixels_.begin());
            break;
    }
}

}  // namespace host
