// Device configuration and band memory operations.
#pragma once

#include <cstdint>

#include "platform/address.hpp"

namespace driver {

std::uint16_t openDevice(std::uint16_t variant, platform::MemHandle deviceRecord);
std::uint16_t allocBands(std::uint16_t totalPasses, platform::MemHandle deviceRecord);
void clearBands();
void closeDevice();

}  // namespace driver
