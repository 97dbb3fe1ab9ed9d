/*
 * Builds the global state record as it stands before the host uses the module. Everything starts
 * at zero; then the fixed command bytes, the key lists for both key sets and the request kinds are
 * filled in. openDevice later copies one key list of each pair into its request table.
 */
#include "driver/base/module_state.hpp"

#include <iterator>

#include "driver/base/output_state.hpp"

namespace driver {

namespace {

namespace key = hostif::configKey;

void fillKeyListA(std::uint16_t (&list)[kRequestsA], const key::KeySet& keys) {
    const std::uint16_t all[kRequestsA] = {
        key::planeCount,     key::columnBufferSize, keys.fontDataSize,
        keys.fontBlockSizes, keys.passHeader,       key::pinCount,
        keys.setupCommand,   key::advanceCommand,   hostif::kConfigEndKey};
    for (std::size_t k = 0; k < kRequestsA; ++k) list[k] = all[k];
}

// Font sub-blocks 0-11 are keys fontBlocks + k; then sub-blocks 12 and 13 and the record keys.
void fillKeyListB(std::uint16_t (&list)[kRequestsB], const key::KeySet& keys) {
    for (std::uint16_t k = 0; k < 12; ++k)
        list[k] = static_cast<std::uint16_t>(keys.fontBlocks + k);
    // The order must match the destinations openDevice assigns by position: records 12 and 13 are
    // sub-blocks, 14 to 19 are DeviceRecord fields, and 20 ends the list.
    const std::uint16_t rest[] = {keys.fontBlock12, keys.fontBlock13, keys.record100,
                                  key::record109,   key::record10B,   key::record10D,
                                  key::record120,   keys.record125,   hostif::kConfigEndKey};
    static_assert(12 + std::size(rest) == kRequestsB);
    for (std::size_t k = 0; k < std::size(rest); ++k) list[12 + k] = rest[k];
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

    fillKeyListA(state.keyListA0, key::kKeySets[0]);
    fillKeyListA(state.keyListA1, key::kKeySets[1]);
    for (std::size_t k = 0; k < kRequestsA; ++k) {
        // Records 0 to 7 get kConfigKind; record 8, which carries the end key, gets 0.
        state.requestTableA[k].kind = k + 1 < kRequestsA ? hostif::kConfigKind : std::uint16_t{0};
    }
    fillKeyListB(state.keyListB0, key::kKeySets[0]);
    fillKeyListB(state.keyListB1, key::kKeySets[1]);
    for (std::size_t k = 0; k < kRequestsB; ++k) {
        state.requestTableB[k].kind = k + 1 < kRequestsB ? hostif::kConfigKind : std::uint16_t{0};
    }

    // Zero makes allocBands work out the strip height from free memory.
    state.passesPerStrip = 0;
    // openDevice frees a block that is not null, so none may appear held at load.
    state.fontDataBlock = platform::kNullAddr;
    state.outputState = static_cast<std::uint8_t>(OutputState::startStrip);
    state.colourCodes[0] = 0x04;  // yellow
    state.colourCodes[1] = 0x01;  // magenta
    state.colourCodes[2] = 0x02;  // cyan
    state.colourCodes[3] = 0x00;  // black
    return state;
}

alignas(16) ModuleState gState = moduleStateAtLoad();

}  // namespace driver
