// The counted command strings as the output sequence sends them, and the fields of the pass
// header it fills in.
#pragma once

#include <cstdint>

#include "driver/base/module_state.hpp"

namespace driver {

// The highest storage position of a counted command: one length byte and nine command bytes.
constexpr std::uint16_t kLastCommandPosition = 9;

// Sends `command`'s command bytes through the host's output; returns its status. `command`
// must be a field of the module state. A length byte above 9 sends the nine bytes there are.
std::uint16_t sendCommand(const CountedCommand& command);

// Stores `count` low byte first at passHeader positions countFieldPos and countFieldPos + 1.
// A position outside the command bytes (0, the length byte, or past 9) is not written.
void writeColumnCount(std::uint16_t count);

}  // namespace driver
