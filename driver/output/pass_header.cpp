/*
 * Sends counted commands and writes the column count into passHeader, keeping both within the
 * command bytes.
 */
#include "driver/output/pass_header.hpp"

#include <algorithm>

#include "driver/base/host_calls.hpp"

namespace driver {

namespace {

void writeHeaderByte(std::uint32_t position, std::uint8_t value) {
    // Each half of the count is tested by itself: with countFieldPos 9 only the low byte is
    // stored.
    if (position >= 1 && position <= kLastCommandPosition) {
        gState.passHeader.bytes[position] = value;
    }
}

}  // namespace

std::uint16_t sendCommand(const CountedCommand& command) {
    const std::uint16_t length = std::min<std::uint16_t>(command.length(), kLastCommandPosition);
    return host::output(stateAddress(command.bytes[1]), length, 0);
}

void writeColumnCount(std::uint16_t count) {
    const std::uint32_t at = gState.countFieldPos;
    // A count of 480 (0x01E0) is stored as 0xE0, then 0x01.
    writeHeaderByte(at, static_cast<std::uint8_t>(count & 0xFF));
    writeHeaderByte(at + 1, static_cast<std::uint8_t>(count >> 8));
}

}  // namespace driver
