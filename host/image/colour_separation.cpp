/*
 * Turns rows of grey or RGB pixels into one colour value a pixel. For each row the halftoner works
 * out ink coverage through the tone curve, then the ditherer of each ink in use ORs its bit into
 * the shared output row. Ditherers carry state from row to row, so one halftoner takes the rows of
 * one picture in order from the top.
 */
#include "host/image/colour_separation.hpp"

#include <algorithm>
#include <cstring>

#include "host/image/pass_through.hpp"
#include "interface/host_interface.hpp"

namespace image {

namespace {

namespace colour = hostif::colour;

// The order indexes kInkBits, ditherers_ and coverage_ alike; black comes first because a
// halftoner of one ink sets up entry 0 alone.
enum Ink { kBlack, kCyan, kMagenta, kYellow };
constexpr std::uint8_t kInkBits[4] = {colour::black, colour::cyan, colour::magenta, colour::yellow};

class GreyRows : public RowReader {
  public:
    explicit GreyRows(RowReader& source) : source_(source), rgb_(source.header().rowBytes()) {
        header_ = source.header();
        header_.kind = PixelKind::grey;
    }

  protected:
    bool decodeRow(std::span<std::uint8_t> row) override {
        if (!source_.readRow(rgb_)) return fail(source_.error());
        for (std::uint32_t x = 0; x < header_.width; ++x) {
            row[x] = lightness(rgb_[3 * x], rgb_[3 * x + 1], rgb_[3 * x + 2]);
        }
        return true;
    }
    bool decodeBits(std::span<std::uint8_t> bits) override {
        return source_.readBits(bits) || fail(source_.error());
    }

  private:
    RowReader& source_;
    std::vector<std::uint8_t> rgb_;
};

}  // namespace

std::unique_ptr<RowReader> asGrey(RowReader& source) {
    if (source.header().kind == PixelKind::grey) return std::make_unique<PassThrough>(source);
    return std::make_unique<GreyRows>(source);
}

Halftoner::Halftoner(const HalftoneOptions& options, std::uint32_t width)
    : options_(options), width_(width), tone_(options.gamma) {
    for (unsigned v = 0; v < 256; ++v) {
        greyInk_[v] = static_cast<std::uint8_t>(255 - tone_(static_cast<std::uint8_t>(v)));
    }
    const int inks = options.fourColour ? 4 : 1;
    for (int ink = 0; ink < inks; ++ink) {
        ditherers_.emplace_back(options.method, width);
        coverage_[ink].resize(width);
    }
}

void Halftoner::row(std::span<const std::uint8_t> pixels, PixelKind kind,
                    std::span<std::uint8_t> colours) {
    // The ditherers only OR their bits in, so dots left from an earlier row would otherwise stay.
    std::fill(colours.begin(), colours.begin() + width_, std::uint8_t{0});
    const bool rgb = kind == PixelKind::rgb;
    if (!options_.fourColour || !rgb) {
        // One ink: grey, or the lightness of colour, as black coverage. (A grey picture on
        // a colour printer separates into black alone, so its coloured inks stay idle.)
        std::vector<std::uint8_t>& black = coverage_[kBlack];
        if (rgb) {
            for (std::uint32_t x = 0; x < width_; ++x) {
                black[x] = greyInk_[lightness(pixels[3 * x], pixels[3 * x + 1], pixels[3 * x + 2])];
            }
        } else if (tone_.identity()) {
            // Without a tone curve, ink is the complement of the lightness, 255 - v = v ^ 255:
            // eight pixels at a time.
            std::uint32_t x = 0;
            for (; x + 8 <= width_; x += 8) {
                // Copied with memcpy because the pixels need not be aligned for 64 bits; inverting
                // moves no bit, so byte order does not matter.
                std::uint64_t eight;
                std::memcpy(&eight, pixels.data() + x, sizeof eight);
                eight = ~eight;
                std::memcpy(black.data() + x, &eight, sizeof eight);
            }
            for (; x < width_; ++x) black[x] = static_cast<std::uint8_t>(255 - pixels[x]);
        } else {
            for (std::uint32_t x = 0; x < width_; ++x) black[x] = greyInk_[pixels[x]];
        }
        const std::uint8_t bit = options_.fourColour ? colour::black : colour::mono;
        ditherers_[kBlack].row(black, colours, bit);
        return;
    }
    for (std::uint32_t x = 0; x < width_; ++x) {
        // The curve applies to each channel before separating. If it changes nothing, 200, 100, 50
        // has the complements 55, 155, 205: the smallest becomes black 55 and leaves cyan 0,
        // magenta 100, yellow 150.
        const InkCoverage inks =
            separate(tone_(pixels[3 * x]), tone_(pixels[3 * x + 1]), tone_(pixels[3 * x + 2]));
        coverage_[kBlack][x] = inks.black;
        coverage_[kCyan][x] = inks.cyan;
        coverage_[kMagenta][x] = inks.magenta;
        coverage_[kYellow][x] = inks.yellow;
    }
    for (int ink = kBlack; ink <= kYellow; ++ink) {
        ditherers_[ink].row(coverage_[ink], colours, kInkBits[ink]);
    }
    // This waits until all four inks are dithered, as black runs first and the later ones would OR
    // their bits back in. A pixel with black and cyan dots ends as black alone.
    for (std::uint32_t x = 0; x < width_; ++x) {
        if (colours[x] & colour::black) colours[x] = colour::black;
    }
}

}  // namespace image
