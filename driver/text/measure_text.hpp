// Text width measurement of printer text runs.
#pragma once

#include <cstdint>

#include "platform/address.hpp"

namespace driver {

// Width of the run in width units, modulo 0x10000; fills in proportional runs' placeholders.
std::uint16_t measureText(platform::Addr run, std::uint16_t length);

}  // namespace driver
