// The start of graphics output: the setup command, and the trailer built from it.
#include <algorithm>
#include <cstring>

#include "driver/base/host_calls.hpp"
#include "driver/output/output_ops.hpp"
#include "driver/output/pass_header.hpp"

namespace driver {

std::uint16_t beginGraphics(std::uint16_t trailerByte) {
    if (const std::uint16_t status = sendCommand(gState.setupCommand)) return status;

    // The row width in columns until the first pass's own count replaces it.
    writeColumnCount(static_cast<std::uint16_t>(gState.rowBytes * 8u));

    // The trailer is the setup command with its last byte replaced; a setup command with no
    // bytes gives no trailer, as does a trailer byte of 0.
    CountedCommand& trailer = gState.trailerCommand;
    std::memcpy(trailer.bytes, gState.setupCommand.bytes, sizeof trailer.bytes);
    trailer.bytes[0] = std::min<std::uint8_t>(trailer.bytes[0], kLastCommandPosition);
    if (trailerByte != 0 && trailer.length() != 0) {
        trailer.bytes[trailer.length()] = static_cast<std::uint8_t>(trailerByte & 0xFF);
    } else {
        trailer.bytes[0] = 0;
    }
    return 0;
}

}  // namespace driver
