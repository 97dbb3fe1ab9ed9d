// Turning one pass of raster rows into print-head column bytes: dot x of raster rows 8k to
// 8k + 7 becomes byte k of column x, the top row in the most significant bit. Column x's
// bytes lie at x × bytesPerColumn onwards; exactly 8 × bytesPerColumn rows are read, and rows
// below them (a pin count that is not a multiple of 8) are never converted.
//
// Both forms read 8 × bytesPerColumn × rowBytes bytes from `source` and fill as many at
// `destination`, which must be cleared before: the dot-by-dot form only sets bits, the fast
// form stores whole column bytes and skips those that stay blank.
#pragma once

#include <cstddef>
#include <cstdint>

namespace driver {

// The conversion the module sends: 8 × 8 dot blocks transposed on 64-bit words, blank
// blocks skipped. Returns a bound on the column bytes holding a dot: none lies at or past it.
std::size_t rotatePass(const std::uint8_t* source, std::uint8_t* destination,
                       std::uint16_t rowBytes, std::uint16_t bytesPerColumn);

// The same conversion dot by dot: the reference the fast form is checked against.
void rotatePassPerDot(const std::uint8_t* source, std::uint8_t* destination, std::uint16_t rowBytes,
                      std::uint16_t bytesPerColumn);

}  // namespace driver
