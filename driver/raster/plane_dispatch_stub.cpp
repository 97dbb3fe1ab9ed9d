/*
 * Defines the six drawing operations with empty bodies, so callers link and run but no dot or
 * module state changes. These are the same functions plane_dispatch.cpp defines, so a program
 * links only one of the two.
 */
#include "driver/raster/plane_dispatch.hpp"

namespace driver {

void drawHSpan(std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t) {}  // placeholder
void drawRect(std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t) {}
void drawLine(std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t) {}
void drawVLine(std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t) {}
void drawPattern(std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, platform::Addr,
                 std::uint16_t) {}
void drawReserved(std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t,
                  std::uint16_t) {}

}  // namespace driver
