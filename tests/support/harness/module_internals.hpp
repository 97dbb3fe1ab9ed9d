// The module's working state, for the tests (and the benchmarks) of its interior that set it up
// as openDevice and allocBands would and read back what an operation left there. The host never
// sees these fields; this is the one place outside driver/ that knows where the module keeps
// them, so that the interior may change with only this file to follow it. What the host does
// see (the stream, the DeviceRecord, the DriverTable's variables, the memory it lends) the
// tests read through the host instead.
#pragma once

#include <cstdint>
#include <iterator>
#include <ostream>
#include <span>

#include "driver/base/module_runtime.hpp"
#include "driver/base/module_state.hpp"
#include "driver/base/output_state.hpp"

namespace testing_support::internals {

using driver::CountedCommand;
using driver::OutputState;
using platform::Addr;
using platform::MemHandle;

// Where the strip output sequence stands between printStrip calls.
inline OutputState outputState() {
    return static_cast<OutputState>(driver::gState.outputState);
}
inline void setOutputState(OutputState state) {
    driver::gState.outputState = static_cast<std::uint8_t>(state);
}
// A value outside the sequence, as nothing but a fault could leave it.
inline void setOutputStateValue(std::uint8_t value) {
    driver::gState.outputState = value;
}

// The device's geometry, as openDevice reads it from the configuration.
inline std::uint8_t& planeCount() {
    return driver::gState.planeCount[0];
}
inline std::uint16_t& pinCount() {
    return driver::gState.pinCount;
}
inline std::uint16_t& rowBytes() {
    return driver::gState.rowBytes;
}
inline std::uint16_t& stripIndex() {
    return driver::gState.stripIndex;
}
inline std::uint16_t& columnBufferSize() {
    return driver::gState.columnBufferSize;
}

// The configuration requests openDevice made and the key lists of both key sets.
inline std::span<const driver::ConfigRequest> requestTableA() {
    return driver::gState.requestTableA;
}
inline std::span<const driver::ConfigRequest> requestTableB() {
    return driver::gState.requestTableB;
}
inline std::span<const std::uint16_t> keyListA(int set) {
    return set == 0 ? std::span<const std::uint16_t>(driver::gState.keyListA0)
                    : std::span<const std::uint16_t>(driver::gState.keyListA1);
}
inline std::span<const std::uint16_t> keyListB(int set) {
    return set == 0 ? std::span<const std::uint16_t>(driver::gState.keyListB0)
                    : std::span<const std::uint16_t>(driver::gState.keyListB1);
}

// The font data block openDevice took and the sizes of its sub-blocks.
inline Addr fontDataBlock() {
    return driver::gState.fontDataBlock;
}
inline std::uint32_t fontDataSize() {
    return driver::gState.fontDataSize;
}
inline std::uint16_t fontBlockSize(std::size_t subBlock) {
    return driver::gState.fontBlockSizes[subBlock];
}

// The counted command strings the module sends, as stored: a length byte, then the bytes.
inline CountedCommand& passHeader() {
    return driver::gState.passHeader;
}
inline CountedCommand& setupCommand() {
    return driver::gState.setupCommand;
}
inline CountedCommand& advanceCommand() {
    return driver::gState.advanceCommand;
}
inline CountedCommand& trailerCommand() {
    return driver::gState.trailerCommand;
}
// Where the column count sits in the pass header.
inline std::uint16_t& countFieldPos() {
    return driver::gState.countFieldPos;
}

// The strip buffers allocBands took and the strip's size in passes and rows.
inline MemHandle& planeBuffer(std::size_t plane) {
    return driver::gState.planeBuffer[plane];
}
inline std::span<const MemHandle> planeBuffers() {
    return driver::gState.planeBuffer;
}
inline MemHandle& columnBuffer() {
    return driver::gState.columnBuffer;
}
// The plane buffer the drawing operations draw into.
inline MemHandle& drawTarget() {
    return driver::gState.drawTarget;
}
inline std::uint16_t& passBytes() {
    return driver::gState.passBytes;
}
inline std::uint16_t& passesPerStrip() {
    return driver::gState.passesPerStrip;
}
inline std::uint16_t& rowsPerStrip() {
    return driver::gState.rowsPerStrip;
}

// How far printStrip has come down the page and the strip, and the plane it converts.
inline std::uint16_t& passesLeftOnPage() {
    return driver::gState.passesLeftOnPage;
}
inline std::uint16_t& passesLeftInStrip() {
    return driver::gState.passesLeftInStrip;
}
inline std::uint8_t& planeIndex() {
    return driver::gState.planeIndex;
}

// The tables driverInit copied from the host.
inline std::span<const std::uint8_t> defaultTable() {
    return driver::gState.defaultTable;
}
inline std::span<const std::uint8_t> hostServices() {
    return driver::gState.services;
}

// The whole state's bytes, for checks that an operation changed nothing at all.
inline std::span<const std::uint8_t> stateBytes() {
    return {reinterpret_cast<const std::uint8_t*>(&driver::gState), sizeof driver::gState};
}

// The code addresses of the module's operations, as the loader relocated them.
inline const driver::OperationAddresses& operations() {
    return driver::gLink.operations;
}

}  // namespace testing_support::internals

namespace driver {

// Names the state in a test's failure message.
inline void PrintTo(OutputState state, std::ostream* out) {
    static const char* const names[] = {"stripDone",   "sendColumns", "sendHeader",
                                        "sendAdvance", "nextPass",    "examinePlane",
                                        "startStrip",  "sendTrailer", "nextPlane"};
    const auto value = static_cast<unsigned>(state);
    if (value < std::size(names)) {
        *out << names[value];
    } else {
        *out << "OutputState(" << value << ")";
    }
}

}  // namespace driver
