// driverInit: the module's one entry that the host knows of.
#pragma once

#include <cstdint>

#include "platform/address.hpp"

namespace driver {

// Copies the host's HostServices and DriverTable, installs the module's thirteen slots and
// returns 1.
std::uint16_t driverInit(platform::Addr services, platform::Addr driverTable);

}  // namespace driver
