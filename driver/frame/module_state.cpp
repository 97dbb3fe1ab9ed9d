/*
 * Builds the module's state as it stands at load: command prefixes, request keys, colour codes and
 * the output sequence's starting point. moduleStateAtLoad works on a local value and touches no
 * global, so it serves both the static initialisation of gState and each loadModule, which assigns
 * a fresh result over it. The destinations of requestTableA are left to loadModule, which runs
 * once the data segment is mapped.
 */
#include "driver/frame/module_state.hpp"

namespace driver {

namespace {

constexpr std::uint16_t kKeyListA0[kRequestsA] = {0x113, 0x105, 0x124, 0x123, 0x102,
                                                  0x107, 0x104, 0x108, 0xFFFF};
constexpr std::uint16_t kKeyListA1[kRequestsA] = {0x113, 0x105, 0x134, 0x133, 0x103,
                                                  0x107, 0x106, 0x108, 0xFFFF};

// Font sub-blocks 0-11 are keys FontKeys + k; then sub-blocks 12 and 13 and the record keys.
void fillKeyListB(std::uint16_t (&list)[kRequestsB], std::uint16_t fontKeys, std::uint16_t block12,
                  std::uint16_t block13, std::uint16_t recordKey, std::uint16_t key125) {
    for (std::uint16_t k = 0; k < 12; ++k) list[k] = static_cast<std::uint16_t>(fontKeys + k);
    // The end mark 0xFFFF lands at index 20, right behind the last key.
    const std::uint16_t rest[] = {block12, block13, recordKey, 0x109, 0x10B,
                                  0x10D,   0x120,   key125,    0xFFFF};
    for (std::size_t k = 0; k < 9; ++k) list[12 + k] = rest[k];
}

}  // namespace

ModuleState moduleStateAtLoad() {
    ModuleState state{};
    state.flushCommand[0] = 0x1B;  // ESC J 0: print the line buffer without feeding paper
    state.flushCommand[1] = 0x4A;
    state.flushCommand[2] = 0x00;
    state.moveCommand[0] = 0x1B;  // ESC \ nL nH: relative horizontal move
    state.moveCommand[1] = 0x5C;
    const std::uint16_t national[12] = {0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D,
                                        0x5E, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};
    for (std::size_t k = 0; k < 12; ++k) state.nationalChars[k] = national[k];

    for (std::size_t k = 0; k < kRequestsA; ++k) {
        state.keyListA0[k] = kKeyListA0[k];
        state.keyListA1[k] = kKeyListA1[k];
        // Entries 0 to 7 are requests; entry 8 gets kind 0, at the index where both key lists hold
        // 0xFFFF.
        state.requestTableA[k].kind = k + 1 < kRequestsA ? hostif::kConfigKind : std::uint16_t{0};
    }
    fillKeyListB(state.keyListB0, 0x140, 0x122, 0x121, 0x100, 0x125);
    fillKeyListB(state.keyListB1, 0x150, 0x132, 0x131, 0x101, 0x135);
    for (std::size_t k = 0; k < kRequestsB; ++k) {
        state.requestTableB[k].kind = k + 1 < kRequestsB ? hostif::kConfigKind : std::uint16_t{0};
    }

    // While this is 0, startStrip goes straight to stripDone and printStrip sends nothing.
    state.passesPerStrip = 0;
    state.fontDataBlock = platform::kNullAddr;
    // printStrip casts this byte to OutputState, so the number must stay equal to that enumerator.
    state.outputState = 6;        // startStrip
    state.colourCodes[0] = 0x04;  // yellow
    state.colourCodes[1] = 0x01;  // magenta
    state.colourCodes[2] = 0x02;  // cyan
    state.colourCodes[3] = 0x00;  // black
    return state;
}

alignas(16) ModuleState gState = moduleStateAtLoad();

}  // namespace driver
