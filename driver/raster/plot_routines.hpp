// The single-plane line and area routines: they draw into the plane buffer drawTarget names,
// in page coordinates, and set the covered dots when `ink` is non-zero, clear them when it is 0.
#pragma once

#include <cstdint>

namespace driver {

void plotVLine(std::uint16_t x, std::uint16_t y, std::uint16_t length, std::uint16_t ink);
void plotHSpan(std::uint16_t x, std::uint16_t y, std::uint16_t length, std::uint16_t ink);
void plotRect(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height,
              std::uint16_t ink);
// Clipped to the current strip dot by dot, so the same line may be given for every strip.
void plotLine(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1,
              std::uint16_t ink);

}  // namespace driver
