// The single-plane pattern fill of the plane buffer drawTarget names.
#pragma once

#include <cstdint>

#include "platform/address.hpp"

namespace driver {

// Fills w x h dots from page dot (x, y) with the pattern the PatternDesc at `pattern`
// describes, as fillPattern's tiling rule says. Draws only when row y lies in the current
// strip; the later rows are clipped to the strip and the dots to the row.
void blitPattern(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
                 platform::Addr pattern, std::uint16_t ink);

}  // namespace driver
