// The configuration database a profile describes: every key of both key sets, each with the
// room of the destination the driver gives it, so that a query never writes past one.
#include "host/profile/profile.hpp"

namespace host {

namespace {

constexpr std::uint32_t kBlockSizesRoom = 28;  // fourteen words; the driver reads thirteen

struct KeySet {
    std::uint16_t fontDataSize, blockSizes, passHeader, setup, fontBlocks, block12, block13,
        record100, record125;
};
constexpr KeySet kKeySets[2] = {
    {0x124, 0x123, 0x102, 0x104, 0x140, 0x122, 0x121, 0x100, 0x125},
    {0x134, 0x133, 0x103, 0x106, 0x150, 0x132, 0x131, 0x101, 0x135},
};

void setBlock(ConfigDatabase& config, std::uint16_t key, const std::vector<std::uint8_t>& bytes) {
    config.set(key, bytes, static_cast<std::uint32_t>(bytes.size()));
}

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

ConfigDatabase configFromProfile(const Profile& profile) {
    ConfigDatabase config;
    config.setU16(0x113, profile.planes);
    config.setU16(0x105, profile.columnBufferBytes());
    config.setU16(0x107, profile.pins);
    config.setCommand(0x108, profile.advance);

    const FontSettings& font = profile.font;
    const VariantCommands* commands[2] = {&profile.variant0, &profile.variant1};
    for (int set = 0; set < 2; ++set) {
        const KeySet& keys = kKeySets[set];
        config.setU32(keys.fontDataSize, font.dataSize());
        config.set(keys.blockSizes, blockSizes(font), kBlockSizesRoom);
        config.setCommand(keys.passHeader, commands[set]->passHeader);
        config.setCommand(keys.setup, commands[set]->setup);
        for (std::uint16_t k = 0; k < 12; ++k) {
            setBlock(config, static_cast<std::uint16_t>(keys.fontBlocks + k), font.subBlocks[k]);
        }
        setBlock(config, keys.block12, font.subBlocks[12]);
        setBlock(config, keys.block13, font.subBlocks[13]);
        config.set(keys.record100, font.recordKey100, kRecordKey100Bytes);
        config.setU16(keys.record125, font.recordKey125);
    }
    config.set(0x109, font.recordKey109, kRecordKey109Bytes);
    config.set(0x10B, font.recordKey10B, kRecordKey109Bytes);
    config.set(0x10D, font.recordKey10D, kRecordKey109Bytes);
    config.setU16(0x120, font.recordKey120);
    return config;
}

}  // namespace host
