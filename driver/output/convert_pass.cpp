#include "driver/output/convert_pass.hpp"

#include <algorithm>
#include <cstring>

#include "driver/base/host_calls.hpp"
#include "driver/base/module_windows.hpp"
#include "driver/output/pass_header.hpp"
#include "driver/output/rotate_pass.hpp"
#include "driver/output/trim_length.hpp"
#include "interface/host_interface.hpp"

namespace driver {

namespace {

// The column bytes to send for `trimmed` bytes left by trimLength. With more than one byte a
// column, a count below `length` always grows to the next whole column, by a full column when
// it is whole already: the printer then prints one blank column more than the dots need.
std::uint16_t roundToColumns(std::uint16_t trimmed, std::uint16_t length,
                             std::uint16_t bytesPerColumn) {
    if (bytesPerColumn <= 1 || trimmed >= length) return trimmed;
    const std::uint32_t grown = std::uint32_t{trimmed} + bytesPerColumn - trimmed % bytesPerColumn;
    // Past `length` the bytes were never cleared; such a count would also name more columns
    // than the row holds (a pin count such as 25 with a one-byte row).
    const std::uint32_t lastWhole = length - length % bytesPerColumn;
    return static_cast<std::uint16_t>(std::min(grown, std::max<std::uint32_t>(lastWhole, trimmed)));
}

}  // namespace

void selectColour() {
    if (gState.planeIndex < kMaxPlanes) {
        gState.passHeader.bytes[hostif::kColourBytePosition] =
            gState.colourCodes[gState.planeIndex];
    }
}

std::uint16_t convertPass(platform::MemHandle pass, std::uint16_t length) {
    const std::uint16_t bytesPerColumn = gState.pinCount >> 3;
    if (host::printOptionsColour() == 1) selectColour();

    const Addr source = host::mapAndPoint(pass, window::pass);
    const Addr destination = host::mapAndPoint(gState.columnBuffer, window::columns);

    // The column bytes the rows become; no more than `length` while the geometry holds
    // (passBytes = rowBytes × pinCount), but cleared in full whatever it is.
    const std::uint32_t converted = std::uint32_t{8} * bytesPerColumn * gState.rowBytes;
    const std::uint32_t cleared = std::max<std::uint32_t>(length, converted);
    std::uint8_t* columns = resolve(destination, cleared);
    std::memset(columns, 0, cleared);
    std::size_t dotsEnd = 0;
    if (converted != 0) {
        dotsEnd = rotatePass(resolve(source, converted), columns, gState.rowBytes, bytesPerColumn);
    }

    // Past dotsEnd every byte is zero, so trimming up to one byte beyond it gives what trimming
    // all `length` bytes gives: the one byte more keeps the rule for a lone last byte from
    // applying to a byte that is not the buffer's last.
    const auto scanned = static_cast<std::uint16_t>(std::min<std::size_t>(length, dotsEnd + 1));
    const std::uint16_t sent = roundToColumns(trimLength(columns, scanned), length, bytesPerColumn);
    // Below 8 pins there are no whole columns to count.
    writeColumnCount(bytesPerColumn == 0 ? 0 : static_cast<std::uint16_t>(sent / bytesPerColumn));
    return sent;
}

}  // namespace driver
