/*
 * Gives the four device operations bodies that call no host service and change no state.
 */
#include "driver/device/device_ops.hpp"

namespace driver {

std::uint16_t openDevice(std::uint16_t, platform::MemHandle) { return 0xFFFF; }  // placeholder
std::uint16_t allocBands(std::uint16_t, platform::MemHandle) { return 0; }
void clearBands() {}
void closeDevice() {}

}  // namespace driver
