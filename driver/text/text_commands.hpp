// Text-mode printer commands: print the line without feeding paper, and move right.
#pragma once

#include <cstdint>

namespace driver {

// Sends ESC J 0; hands back what the host's sendBytes returned.
std::uint16_t flushLine(std::uint16_t unused);
// Sends ESC \ with half the distance (width units) in proportional mode and returns 1;
// returns 0 without sending in fixed pitch.
std::uint16_t moveRight(std::uint16_t distance);

}  // namespace driver
