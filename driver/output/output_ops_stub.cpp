/*
 * Defines the three output operations with bodies that do nothing.
 */
#include "driver/output/output_ops.hpp"

namespace driver {

std::uint16_t printStrip() { return 0; }  // placeholder
std::uint16_t beginGraphics(std::uint16_t) { return 0; }
void endStripEarly() {}

}  // namespace driver
