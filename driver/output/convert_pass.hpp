// Conversion of one plane's pass into the column bytes the printer takes, with the pass
// header's column count and, in colour printing, its colour byte filled in.
#pragma once

#include <cstdint>

#include "platform/address.hpp"

namespace driver {

// Converts the raster pass that `pass` designates into columnBuffer, after clearing `length`
// bytes there, and returns how many column bytes to send: the converted bytes without their
// trailing blanks, rounded up to whole columns as the printer expects.
std::uint16_t convertPass(platform::MemHandle pass, std::uint16_t length);

// Puts the colour code of plane planeIndex into passHeader's colour byte.
void selectColour();

}  // namespace driver
