// The states of the strip output sequence, with the values outputState holds between calls.
#pragma once

#include <cstdint>

namespace driver {

enum class OutputState : std::uint8_t {
    stripDone = 0,
    sendColumns = 1,
    sendHeader = 2,
    sendAdvance = 3,
    nextPass = 4,
    examinePlane = 5,
    startStrip = 6,
    sendTrailer = 7,
    nextPlane = 8,
};

}  // namespace driver
