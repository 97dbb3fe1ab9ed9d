// The strip output sequence.
#pragma once

#include <cstdint>

namespace driver {

std::uint16_t printStrip();
std::uint16_t beginGraphics(std::uint16_t trailerByte);
void endStripEarly();

}  // namespace driver
