// The configuration database a profile describes: every key of both key sets, each with the
// room of the destination the driver gives it, so that a query never writes past one.
#include "host/profile/profile.hpp"

namespace host {

namespace {

namespace key = hostif::configKey;

// The room is the block's own size, so a profile that changes a sub-block's size changes the room
// of its key with it.
void setBlock(ConfigDatabase& config, std::uint16_t key, const std::vector<std::uint8_t>& bytes) {
    config.set(key, bytes, static_cast<std::uint32_t>(bytes.size()));
}

// Two bytes per sub-block, in sub-block order and low byte first: a block of 300 bytes (0x012C) is
// written as 2C 01.
std::vector<std::uint8_t> blockSizes(const FontSettings& font) {
    std::vector<std::uint8_t> sizes;
    for (const auto& block : font.subBlocks) {
        const auto size = static_cast<std::uint16_t>(block.size());
        sizes.push_back(static_cast<std::uint8_t>(size));
        sizes.push_back(static_cast<std::uint8_t>(size >> 8));
    }
    return sizes;
}

}  // namespace

// Keys that stand outside the two key sets are set once, before and after the loop; the loop fills
// each set in turn.
ConfigDatabase configFromProfile(const Profile& profile) {
    ConfigDatabase config;
    config.setU16(key::planeCount, profile.planes);
    // A column_buffer of 0 is resolved here: a width of 1440 dots and 24 pins give 180 * 24 = 4320
    // bytes.
    config.setU16(key::columnBufferSize, profile.columnBufferBytes());
    config.setU16(key::pinCount, profile.pins);
    config.setCommand(key::advanceCommand, profile.advance);

    const FontSettings& font = profile.font;
    // The order must match kKeySets, since one index picks both the key set and the variant whose
    // commands go into it. The font values are the same in both sets.
    const VariantCommands* commands[2] = {&profile.variant0, &profile.variant1};
    for (int set = 0; set < 2; ++set) {
        const key::KeySet& keys = key::kKeySets[set];
        config.setU32(keys.fontDataSize, font.dataSize());
        config.set(keys.fontBlockSizes, blockSizes(font), hostif::kFontBlockSizesBytes);
        config.setCommand(keys.passHeader, commands[set]->passHeader);
        config.setCommand(keys.setupCommand, commands[set]->setup);
        // The first twelve sub-blocks have consecutive keys counted up from fontBlocks; 12 and 13
        // have keys of their own and are set after the loop.
        for (std::uint16_t k = 0; k < 12; ++k) {
            setBlock(config, static_cast<std::uint16_t>(keys.fontBlocks + k), font.subBlocks[k]);
        }
        setBlock(config, keys.fontBlock12, font.subBlocks[12]);
        setBlock(config, keys.fontBlock13, font.subBlocks[13]);
        config.set(keys.record100, font.recordKey100, kRecordKey100Bytes);
        config.setU16(keys.record125, font.recordKey125);
    }
    config.set(key::record109, font.recordKey109, kRecordKey109Bytes);
    config.set(key::record10B, font.recordKey10B, kRecordKey109Bytes);
    config.set(key::record10D, font.recordKey10D, kRecordKey109Bytes);
    config.setU16(key::record120, font.recordKey120);
    return config;
}

}  // namespace host
