// The DeviceRecord drawing operations, which fan out over the colour planes.
#pragma once

#include <cstdint>

#include "platform/address.hpp"

namespace driver {

// Bit n of the colour decides plane n: with three planes, colour 5 sets the dots in planes 0 and 2
// and clears them in plane 1.
void drawHSpan(std::uint16_t x, std::uint16_t y, std::uint16_t length, std::uint16_t colour);
void drawRect(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height,
              std::uint16_t colour);
void drawLine(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1,
              std::uint16_t colour);
void drawVLine(std::uint16_t x, std::uint16_t y, std::uint16_t length, std::uint16_t colour);
// Planes after the first may reuse its laid-out pattern rows, so pattern fills must not be nested.
void drawPattern(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height,
                 platform::Addr pattern, std::uint16_t colour);
void drawReserved(std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t,
                  std::uint16_t);

}  // namespace driver
