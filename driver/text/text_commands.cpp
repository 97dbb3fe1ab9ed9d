#include "driver/text/text_commands.hpp"

#include "driver/base/host_calls.hpp"

namespace driver {

std::uint16_t flushLine(std::uint16_t) {
    return host::sendBytes(stateAddress(gState.flushCommand), sizeof gState.flushCommand);
}

std::uint16_t moveRight(std::uint16_t distance) {
    if (host::pitchFlag() == 0) return 0;
    // One printer move unit is two width units; an odd distance loses its last unit.
    const std::uint16_t move = distance >> 1;
    gState.moveCommand[2] = static_cast<std::uint8_t>(move);
    gState.moveCommand[3] = static_cast<std::uint8_t>(move >> 8);
    host::sendBytes(stateAddress(gState.moveCommand), sizeof gState.moveCommand);
    return 1;
}

}  // namespace driver
