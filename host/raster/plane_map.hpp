// Which planes a pixel's colour prints on: the one place that maps pixels to planes, for
// every raster source. Two mappings:
//   - direct: a colour value's bit i is plane i, and the bits of planes the printer does
//     not have are dropped;
//   - alternate columns (a profile's column_interleave = 2, for modes in which the printer
//     cannot fire a pin in two adjacent columns): the page has one ink, bit 0, and the dot
//     of page column x prints on plane x mod 2, so each of a line's two passes holds every
//     other column and the two together hold the page.
#pragma once

#include <cstdint>
#include <span>

#include "host/profile/profile.hpp"

namespace host {

class PlaneMap {
  public:
    explicit PlaneMap(const Profile& profile)
        : interleaved_(profile.columnInterleave > 1),
          mask_(static_cast<std::uint8_t>((1u << profile.planes) - 1)) {}

    // One ink on the page: a pixel prints where bit 0 of its colour is set.
    bool monochrome() const { return interleaved_ || mask_ == 1; }

    // For a monochrome page: which of eight pixels packed in a byte, the leftmost in the most
    // significant bit and the first at a page column that is a multiple of 8, print on the
    // planes of colour value `colour` (1 to largestColour()).
    std::uint8_t columnMask(std::uint8_t colour) const {
        if (!interleaved_) return 0xFF;
        return colour == kEvenColumns ? std::uint8_t{0xAA} : std::uint8_t{0x55};
    }

    // For a page of more than one ink: turns a row of 4-bit colour values into the colour
    // values to draw with, in place.
    void apply(std::span<std::uint8_t> colours) const {
        for (std::uint8_t& colour : colours) colour &= mask_;
    }

    // The colour values a page draws with, 0 to this.
    std::uint8_t largestColour() const { return interleaved_ ? kOddColumns : mask_; }

  private:
    static constexpr std::uint8_t kEvenColumns = 1;  // plane 0
    static constexpr std::uint8_t kOddColumns = 2;   // plane 1

    bool interleaved_;
    std::uint8_t mask_;
};

}  // namespace host
