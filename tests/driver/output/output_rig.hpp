// The module loaded into the real host with its pass output set up directly: plane buffers
// and a column buffer from the host's memory manager, the geometry and the commands in the
// module state, as openDevice and allocBands leave them.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/module_host.hpp"

namespace output_test {

using Bytes = std::vector<std::uint8_t>;

struct Geometry {
    std::uint16_t pins = 24;
    std::uint16_t rowBytes = 2;
    std::uint16_t passesPerStrip = 1;
    std::uint8_t planes = 1;
    std::uint16_t passesOnPage = 1;
};

// Command strings as stored: the length byte, then the command bytes.
const Bytes kHeader = {5, 0x1B, 0x2A, 0x27, 0x00, 0x00};  // ESC * 39 nL nH
constexpr std::uint16_t kCountFieldPos = 4;
const Bytes kAdvance = {3, 0x1B, 0x4A, 0x18};  // ESC J 24
const Bytes kSetup = {3, 0x1B, 0x33, 0x18};    // ESC 3 24

struct OutputRig {
    explicit OutputRig(Geometry geometry);

    testing_support::ModuleHost mh;
    Geometry geometry;
    std::uint16_t passBytes;

    // Sets dot x of row `row` of pass `pass` of the strip in plane `plane`.
    void setDot(std::uint8_t plane, std::uint16_t pass, std::uint16_t row, std::uint16_t x);
    // The first `length` bytes of the column buffer.
    Bytes columns(std::uint16_t length);
    std::uint16_t printStrip();
    std::uint16_t beginGraphics(std::uint16_t trailerByte);
};

// A counted command string stored into `field` (10 bytes, the rest zero).
void storeCommand(std::uint8_t (&field)[10], const Bytes& stored);
// The bytes a counted command sends.
Bytes sent(const Bytes& stored);
// kHeader as sent with column count `count`.
Bytes header(std::uint16_t count);

}  // namespace output_test
