// Fuzz target for measureText through the real host and the module linked in process. The
// input less its last four bytes is the run; of those, the first picks the pitch flag
// (bit 0), the printer data (bits 1-2: none, a width table of its own size, one with room
// behind it, a block of 64 KiB) and whether its handle points one byte into the block
// (bit 3); the second is the current font and the last two are that font's word.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_host.hpp"
#include "host/runtime/driver_calls.hpp"
#include "interface/host_interface.hpp"

namespace {

using fuzz::check;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kTrailer = 4;
constexpr std::size_t kTableEntries = 0x16E;
constexpr std::size_t kDataSizes[4] = {0, kTableEntries, kTableEntries + 0x100, 0xFFFF};
constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kPlaceholder = 0x5C;

// Widths that differ between neighbouring positions, so that a wrong index shows.
Bytes printerData(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return bytes;
}

// Byte `i` is the nL or nH of an ESC \ placeholder in `run`.
bool inPlaceholder(const Bytes& run, std::size_t i) {
    auto placeholderAt = [&](std::size_t start) {
        return run[start] == kEscape && run[start + 1] == kPlaceholder;
    };
    return (i >= 2 && placeholderAt(i - 2)) || (i >= 3 && placeholderAt(i - 3));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kTrailer) return 0;
    const std::uint8_t* trailer = data + size - kTrailer;
    const std::uint8_t options = trailer[0];
    const bool proportional = (options & 1) != 0;
    const auto word = static_cast<std::uint16_t>(trailer[2] | trailer[3] << 8);
    const Bytes run(data, data + std::min<std::size_t>(size - kTrailer, 0xFFFF));
    const auto length = static_cast<std::uint16_t>(run.size());

    fuzz::FuzzHost fh;
    host::Host& host = fh.host;
    const Bytes table = printerData(kDataSizes[(options >> 1) & 3]);
    const std::uint16_t offset = (options & 8) != 0 && !table.empty() ? 1 : 0;
    const platform::MemHandle handle = fuzz::givePrinterData(host, table, offset);
    host.setPitchFlag(proportional ? 1 : 0);
    host.setCurrentFont(trailer[1]);
    host.setFontWord(trailer[1], word);

    // The run sits alone in memory of exactly its size, so that ASan sees any byte outside.
    const platform::Addr address = host.allocateScratch(length);
    std::uint8_t* bytes = host.scratch(address, length);
    std::copy(run.begin(), run.end(), bytes);
    const std::uint32_t used = host.memory().used();
    host::DriverCalls driver(host);
    const std::uint16_t width = driver.measureText(address, length);

    const Bytes measured(bytes, bytes + length);
    for (std::size_t i = 0; i < run.size(); ++i) {
        if (measured[i] == run[i]) continue;
        check(proportional, "fixed pitch writes nothing");
        check(inPlaceholder(run, i), "only a placeholder's move is written");
    }
    if (!table.empty()) {
        const std::uint8_t* shown = host.resolveHandle(handle - offset, table.size());
        check(std::equal(table.begin(), table.end(), shown), "the width table is only read");
    }
    check(host.memory().used() == used && host.memory().farBlocksHeld() == 0,
          "measuring takes no memory");
    check(driver.measureText(address, length) == width, "measuring again gives the same width");
    check(std::equal(measured.begin(), measured.end(), bytes), "and writes the same moves");
    return 0;
}
