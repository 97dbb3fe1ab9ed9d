#include "host/image/dither.hpp"

#include <algorithm>
#include <cstring>

namespace image {

namespace {

// The 8 x 8 Bayer index matrix: every value 0 to 63 once, each 2 x 2 block spread evenly.
constexpr std::uint8_t kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

constexpr int kFull = 255;
constexpr int kHalf = 128;  // a dot from here on

// How Floyd-Steinberg shares out the error of a pixel whose value (coverage plus the error
// it received) is v: 7/16 ahead, 3/16 behind below, 5/16 below and the rest ahead below,
// in C++'s integer division.
struct Shares {
    std::int16_t ahead, behindBelow, below, rest;
};

constexpr Shares sharesOf(int value) {
    const int error = value - (value >= kHalf ? kFull : 0);
    const int ahead = error * 7 / 16, behindBelow = error * 3 / 16, below = error * 5 / 16;
    return {static_cast<std::int16_t>(ahead), static_cast<std::int16_t>(behindBelow),
            static_cast<std::int16_t>(below),
            static_cast<std::int16_t>(error - ahead - behindBelow - below)};
}

// Every value a pixel can take. A pixel's error stays within ±127: if its four neighbours'
// errors do, the shares it receives add up to at most 7·127/16 + 5·127/16 + 3·127/16 in
// whole numbers (55 + 39 + 23) and a rest below 127/16 + 3 (10), 127 in all; its value then
// lies within 127 of its coverage and its error, the value less 0 or 255, within ±127.
constexpr int kLowestValue = -127, kHighestValue = kFull + 127;

struct ShareTable {
    constexpr ShareTable() {
        for (int v = kLowestValue; v <= kHighestValue; ++v) shares[v - kLowestValue] = sharesOf(v);
    }
    Shares shares[kHighestValue - kLowestValue + 1] = {};
};

// Looked up rather than worked out: the error passed ahead is what the next pixel waits for.
constexpr ShareTable kShareTable;

}  // namespace

// Pixels first to first + 7 have no ink and no error carried into them from above.
bool Ditherer::blankAhead(std::span<const std::uint8_t> coverage, std::uint32_t first) const {
    std::uint64_t ink;
    std::memcpy(&ink, coverage.data() + first, sizeof ink);
    if (ink != 0) return false;
    std::int32_t error = 0;
    for (std::size_t k = 0; k < 8; ++k) error |= thisRow_[first + 1 + k];
    return error == 0;
}

std::optional<DitherMethod> ditherMethodNamed(std::string_view name) {
    if (name == "fs") return DitherMethod::floydSteinberg;
    if (name == "ordered") return DitherMethod::ordered;
    if (name == "threshold") return DitherMethod::threshold;
    return std::nullopt;
}

Ditherer::Ditherer(DitherMethod method, std::uint32_t width) : method_(method), width_(width) {
    if (method == DitherMethod::floydSteinberg) {
        thisRow_.assign(std::size_t{width} + 2, 0);
        nextRow_.assign(std::size_t{width} + 2, 0);
    }
}

void Ditherer::row(std::span<const std::uint8_t> coverage, std::span<std::uint8_t> colours,
                   std::uint8_t bit) {
    switch (method_) {
        case DitherMethod::threshold:
            for (std::uint32_t x = 0; x < width_; ++x) {
                colours[x] |= static_cast<std::uint8_t>(coverage[x] >= kHalf ? bit : 0);
            }
            break;
        case DitherMethod::ordered: {
            // A dot where coverage passes the cell's threshold 4b + 2: of the 64 cells, c/4
            // of them (rounded) take a dot at coverage c.
            const std::uint8_t* thresholds = kBayer[y_ & 7];
            for (std::uint32_t x = 0; x < width_; ++x) {
                colours[x] |=
                    static_cast<std::uint8_t>(coverage[x] > 4 * thresholds[x & 7] + 2 ? bit : 0);
            }
            break;
        }
        case DitherMethod::floydSteinberg:
            diffuse(coverage, colours, bit);
            break;
    }
    ++y_;
}

// Floyd-Steinberg: each pixel's error goes 7/16 ahead, 3/16 behind below, 5/16 below and
// 1/16 ahead below, the direction changing every row. The integer shares add up to the
// whole error, so no coverage is lost except over the picture's edges.
void Ditherer::diffuse(std::span<const std::uint8_t> coverage, std::span<std::uint8_t> colours,
                       std::uint8_t bit) {
    // A row of pure pixels that no error reaches (text and rules drawn crisp, blank paper)
    // prints as it is and carries no error on: a threshold, in either direction.
    if (!errorsCarried_ && isPure(coverage)) {
        // Full ink is 255, so a pixel's dot is its coverage ANDed with the bit.
        const std::uint64_t bits = 0x0101010101010101u * bit;
        std::uint32_t x = 0;
        for (; x + 8 <= width_; x += 8) {
            std::uint64_t ink, dots;
            std::memcpy(&ink, coverage.data() + x, sizeof ink);
            std::memcpy(&dots, colours.data() + x, sizeof dots);
            dots |= ink & bits;
            std::memcpy(colours.data() + x, &dots, sizeof dots);
        }
        for (; x < width_; ++x) colours[x] |= static_cast<std::uint8_t>(coverage[x] & bit);
        return;
    }
    std::fill(nextRow_.begin(), nextRow_.end(), 0);
    errorsCarried_ = (y_ & 1) == 0 ? diffuseRow<1>(coverage, colours, bit)
                                   : diffuseRow<-1>(coverage, colours, bit);
    std::swap(thisRow_, nextRow_);
}

// One row in direction kStep, eight pixels at a time. The error passed ahead, the share of
// the row below that the pixel before left for this column, and the sum below the pixel
// before (which this pixel still adds its 3/16 to) stay in registers, and each entry of the
// row below is written once. Returns whether any error reached the row below.
template <int kStep>
bool Ditherer::diffuseRow(std::span<const std::uint8_t> coverage, std::span<std::uint8_t> colours,
                          std::uint8_t bit) {
    const std::int32_t* carried = thisRow_.data() + 1;  // error entries are offset by the spare one
    std::int32_t* below = nextRow_.data() + 1;
    int ahead = 0;        // the error the pixel before passed on to this one
    int belowHere = 0;    // its share of the error for the pixel below this one
    int belowBefore = 0;  // the error gathered below the pixel before, but this pixel's share
    int errorBelow = 0;
    // No branch depends on a pixel: in greys a dot is a coin toss, and so is, near them,
    // whether any error reaches a pixel of paper. A pixel of no ink or full ink that no
    // error reaches comes out of the same arithmetic as it is, passing no error on.
    auto diffusePixel = [&](std::int64_t x) {
        // The one sum that waits on the pixel before comes last.
        const int value = (coverage[x] + carried[x]) + ahead;
        colours[x] |= static_cast<std::uint8_t>(bit & -static_cast<int>(value >= kHalf));
        const Shares shares = kShareTable.shares[value - kLowestValue];
        errorBelow |= (value != 0) & (value != kFull);
        below[x - kStep] = belowBefore + shares.behindBelow;
        belowBefore = belowHere + shares.below;
        belowHere = shares.rest;
        ahead = shares.ahead;
    };
    std::int64_t x = kStep > 0 ? 0 : std::int64_t{width_} - 1;
    std::uint32_t i = 0;
    for (; i + 8 <= width_; i += 8, x += 8 * kStep) {
        // Eight pixels of blank paper that no error reaches (most of a text page) print
        // nothing and pass nothing on: the pixel before's sum below is complete, and the
        // first of them holds what that pixel left for it.
        if (ahead == 0 && blankAhead(coverage, static_cast<std::uint32_t>(kStep > 0 ? x : x - 7))) {
            below[x - kStep] = belowBefore;
            below[x] = belowHere;
            belowBefore = belowHere = 0;
            continue;
        }
        for (int k = 0; k < 8; ++k) diffusePixel(x + k * kStep);
    }
    for (; i < width_; ++i, x += kStep) diffusePixel(x);
    below[x - kStep] = belowBefore;
    // The last pixel's share for the column past the edge falls off the picture.
    return errorBelow != 0;
}

// Every pixel no ink or full ink.
bool Ditherer::isPure(std::span<const std::uint8_t> coverage) const {
    // Eight at a time: a byte is 0 or 255 when each of its bits equals the one beside it,
    // that is when it equals itself rotated by one bit.
    constexpr std::uint64_t kLowBits = 0x0101010101010101u;
    std::uint64_t mixed = 0;
    std::uint32_t x = 0;
    for (; x + 8 <= width_; x += 8) {
        std::uint64_t word;
        std::memcpy(&word, coverage.data() + x, sizeof word);
        const std::uint64_t rotated = ((word << 1) & ~kLowBits) | ((word >> 7) & kLowBits);
        mixed |= word ^ rotated;
    }
    for (; x < width_; ++x) mixed |= static_cast<std::uint8_t>(coverage[x] + 1) > 1;
    return mixed == 0;
}

}  // namespace image
