// Separating colour into the inks of the printer and halftoning it: every pixel ends as a
// 4-bit colour value, bit 0 yellow, bit 1 magenta, bit 2 cyan, bit 3 black (the planes the
// module prints with ESC r 4, 1, 2 and 0). The one home of this step: the print job, the
// CUPS filter and the printer application all turn their rows into colours here.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "host/image/dither.hpp"
#include "host/image/row_reader.hpp"
#include "host/image/tone_curve.hpp"

namespace image {

// Ink coverage of one pixel, 0 none to 255 full.
struct InkCoverage {
    std::uint8_t cyan, magenta, yellow, black;
};

// RGB as encoded, over white paper, into four inks with full grey-component replacement
// and under-colour removal: the grey part of a colour prints in black alone, so greys and
// pure black need no coloured ink at all.
constexpr InkCoverage separate(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const std::uint8_t cyan = 255 - red, magenta = 255 - green, yellow = 255 - blue;
    std::uint8_t black = cyan < magenta ? cyan : magenta;
    black = black < yellow ? black : yellow;
    return {static_cast<std::uint8_t>(cyan - black), static_cast<std::uint8_t>(magenta - black),
            static_cast<std::uint8_t>(yellow - black), black};
}

// Lightness of an RGB pixel as encoded (ITU-R BT.601 weights), for monochrome printers.
constexpr std::uint8_t lightness(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<std::uint8_t>((299u * red + 587u * green + 114u * blue + 500u) / 1000u);
}

// The rows of an RGB picture as their lightness, for one ink: resizing grey is a third of
// the work, and the mean of lightness is the lightness of the mean. A grey picture passes
// through. `source` must outlive the result.
std::unique_ptr<RowReader> asGrey(RowReader& source);

struct HalftoneOptions {
    DitherMethod method = DitherMethod::floydSteinberg;
    double gamma = 1.0;
    bool fourColour = false;  // false: every inked pixel is colour 1, the one plane
};

// Rows of grey or RGB pixels into rows of 4-bit colours, one byte a pixel. Each ink is
// dithered on its own; where black prints, the coloured dots under it are left out (black
// covers them, and they would only cost ribbon and passes).
class Halftoner {
  public:
    Halftoner(const HalftoneOptions& options, std::uint32_t width);

    void row(std::span<const std::uint8_t> pixels, PixelKind kind, std::span<std::uint8_t> colours);

  private:
    HalftoneOptions options_;
    std::uint32_t width_;
    ToneCurve tone_;
    std::uint8_t greyInk_[256];  // the ink coverage of each grey value, through the tone curve
    std::vector<Ditherer> ditherers_;  // black, then cyan, magenta, yellow
    std::vector<std::uint8_t> coverage_[4];
};

}  // namespace image
