/*
 * Tests raster dots one at a time, row by row, and ORs each set dot into its column's byte.
 */
#include "driver/output/rotate_pass.hpp"

#include <cstddef>

namespace driver {

void rotatePassPerDot(const std::uint8_t* source, std::uint8_t* destination, std::uint16_t rowBytes,
                      std::uint16_t bytesPerColumn) {
    const std::size_t dots = std::size_t{rowBytes} * 8;
    const std::uint8_t* row = source;
    for (std::size_t k = 0; k < bytesPerColumn; ++k) {
        // The row pointer carries over between groups, so group k starts at row 8k.
        for (unsigned mask = 0x80; mask != 0; mask >>= 1, row += rowBytes) {
            for (std::size_t x = 0; x < dots; ++x) {
                if ((row[x >> 3] & (0x80u >> (x & 7))) != 0) {
                    // With 3 bytes per column, dot 10 of row 9 sets 0x40 in byte 31.
                    destination[x * bytesPerColumn + k] |= static_cast<std::uint8_t>(mask);
                }
            }
        }
    }
}

}  // namespace driver
