// The strip output sequence: sends the strip pass by pass and, within a pass, plane by plane,
// as a state machine whose state stays in the module between calls. A failed send returns
// the host's status with the state left on that send, so the next call repeats exactly it.
#include <algorithm>

#include "driver/base/host_calls.hpp"
#include "driver/base/module_windows.hpp"
#include "driver/base/output_state.hpp"
#include "driver/output/convert_pass.hpp"
#include "driver/output/output_ops.hpp"
#include "driver/output/pass_header.hpp"
#include "driver/output/trim_length.hpp"

namespace driver {

namespace {

// There are plane buffers for four planes; a larger configured count is held to four.
std::uint8_t planesInUse() {
    return std::min<std::uint8_t>(gState.planeCount[0], static_cast<std::uint8_t>(kMaxPlanes));
}

OutputState startStrip() {
    // Without bands there is nothing to send. A call after the page's last pass is a new
    // strip: the page's countdown goes on from 0 to 65535, so the plane buffers are sent
    // again, a whole strip of them, and no trailer.
    if (gState.passesPerStrip == 0) return OutputState::stripDone;
    gState.passesLeftInStrip = gState.passesPerStrip;
    for (std::size_t i = 0; i < planesInUse(); ++i) gState.passCursor[i] = gState.planeBuffer[i];
    gState.planeIndex = 0;
    return OutputState::examinePlane;
}

// After the pass's last plane: the trailer on the page's last pass, then the advance.
OutputState planesDone() {
    const bool lastPass = gState.passesLeftOnPage == 1;
    return lastPass && gState.trailerCommand.length() != 0 ? OutputState::sendTrailer
                                                           : OutputState::sendAdvance;
}

OutputState examinePlane() {
    if (gState.planeIndex >= planesInUse()) return planesDone();  // no planes at all
    const platform::MemHandle pass = gState.passCursor[gState.planeIndex];
    const std::uint8_t* raster = resolve(host::mapAndPoint(pass, window::pass), gState.passBytes);
    if (trimLength(raster, gState.passBytes) == 0) return OutputState::nextPlane;
    gState.sendLength = convertPass(pass, gState.passBytes);
    return OutputState::sendHeader;
}

OutputState nextPlane() {
    ++gState.planeIndex;
    return gState.planeIndex < planesInUse() ? OutputState::examinePlane : planesDone();
}

OutputState nextPass() {
    // The page's last pass ends the strip without counting it in the strip.
    if (--gState.passesLeftOnPage == 0) return OutputState::stripDone;
    if (--gState.passesLeftInStrip == 0) return OutputState::stripDone;
    for (std::size_t i = 0; i < planesInUse(); ++i) gState.passCursor[i] += gState.passBytes;
    gState.planeIndex = 0;
    return OutputState::examinePlane;
}

}  // namespace

std::uint16_t printStrip() {
    for (;;) {
        OutputState next;
        switch (static_cast<OutputState>(gState.outputState)) {
            case OutputState::startStrip:
                next = startStrip();
                break;
            case OutputState::examinePlane:
                next = examinePlane();
                break;
            case OutputState::sendHeader:
                if (const std::uint16_t status = sendCommand(gState.passHeader)) return status;
                next = OutputState::sendColumns;
                break;
            case OutputState::sendColumns:
                if (const std::uint16_t status =
                        host::output(gState.columnBuffer, gState.sendLength, 1)) {
                    return status;
                }
                next = nextPlane();
                break;
            case OutputState::nextPlane:
                next = nextPlane();
                break;
            case OutputState::sendTrailer:
                if (const std::uint16_t status = sendCommand(gState.trailerCommand)) return status;
                next = OutputState::sendAdvance;
                break;
            case OutputState::sendAdvance:
                if (const std::uint16_t status = sendCommand(gState.advanceCommand)) return status;
                next = OutputState::nextPass;
                break;
            case OutputState::nextPass:
                next = nextPass();
                break;
            case OutputState::stripDone:
                gState.outputState = static_cast<std::uint8_t>(OutputState::startStrip);
                return 0;
            default:
                // Only the module writes outputState; should it ever hold something else,
                // the strip starts over rather than running from an unknown point.
                next = OutputState::startStrip;
                break;
        }
        gState.outputState = static_cast<std::uint8_t>(next);
    }
}

void endStripEarly() {
    gState.passesLeftInStrip = 1;
}

}  // namespace driver
