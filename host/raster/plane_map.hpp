// Which planes a pixel's colour prints on: the one place that maps pixels to planes. Now a
// colour value's bit i is plane i, and the bits of planes the printer does not have are
// dropped. (Printing high-density modes in two passes of alternate columns, page column x
// on plane x mod 2, is a second mapping that belongs here.)
#pragma once

#include <cstdint>
#include <span>

namespace host {

class PlaneMap {
  public:
    // `planes`: the profile's colour planes, 1 to 4.
    explicit PlaneMap(unsigned planes) : mask_(static_cast<std::uint8_t>((1u << planes) - 1)) {}

    // Turns a row of 4-bit colour values (page columns from `firstColumn` on) into the
    // colour values to draw with, in place.
    void apply(std::span<std::uint8_t> colours, std::uint32_t firstColumn) const {
        (void)firstColumn;  // the direct mapping does not depend on the column
        for (std::uint8_t& colour : colours) colour &= mask_;
    }
    // The colour values apply() can give, 0 to this.
    std::uint8_t largestColour() const { return mask_; }

  private:
    std::uint8_t mask_;
};

}  // namespace host
