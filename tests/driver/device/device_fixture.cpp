/*
 * Supplies the configuration and the device record that device tests open a device with. The
 * configuration holds two parallel sets of font data, filled with patterns that tell set, block
 * and position apart, so data copied to the wrong place can be noticed. Block contents and the
 * total size come from functions of their own, which tests can call to work out what they expect.
 */
#include "tests/driver/device/device_fixture.hpp"

#include <cstring>

namespace device_test {

// Set 1, block 3 begins 03 20 83 20 04 05: the number and the tag, both again in altered form or
// repeated, then each byte's own index, which wraps after 255.
std::uint8_t subBlockByte(int set, std::size_t k, std::size_t i) {
    const auto tag = static_cast<std::uint8_t>(0x10 * (set + 1));
    switch (i) {
        case 0:
            return static_cast<std::uint8_t>(k);
        case 1:
            return tag;
        case 2:
            return static_cast<std::uint8_t>(0x80 + k);
        case 3:
            return tag;
        default:
            return static_cast<std::uint8_t>(i);
    }
}

std::uint32_t fontDataSize(const DeviceSetup& setup) {
    std::uint32_t size = setup.lastBlockBytes;
    for (std::uint16_t s : setup.sizes) size += s;
    return size;
}

host::ConfigDatabase deviceConfig(const DeviceSetup& setup) {
    host::ConfigDatabase config;
    config.setU16(0x113, setup.planeWord);
    config.setU16(0x105, setup.columnBuffer);
    config.setU16(0x107, setup.pins);
    config.setCommand(0x108, {0x0D, 0x1B, 0x4A, 0x18});

    std::vector<std::uint8_t> sizeBytes(28, 0);
    // Little-endian words: a size of 0x0123 is stored as 23 01. The 28 bytes hold at most 14
    // sizes, and unused places stay 0.
    for (std::size_t k = 0; k < setup.sizes.size(); ++k) {
        sizeBytes[2 * k] = static_cast<std::uint8_t>(setup.sizes[k]);
        sizeBytes[2 * k + 1] = static_cast<std::uint8_t>(setup.sizes[k] >> 8);
    }

    // The rows below are filled by position, so the order of these fields must match them.
    // headerBytes points into the caller's setup and is used only during this call.
    struct KeySet {
        std::uint16_t dataSize, sizes, header, setup, fontKeys, block12, block13, record, key125;
        const std::vector<std::uint8_t>* headerBytes;
    };
    const KeySet sets[2] = {
        {0x124, 0x123, 0x102, 0x104, 0x140, 0x122, 0x121, 0x100, 0x125, &setup.header0},
        {0x134, 0x133, 0x103, 0x106, 0x150, 0x132, 0x131, 0x101, 0x135, &setup.header1},
    };
    for (int set = 0; set < 2; ++set) {
        const KeySet& keys = sets[set];
        const auto tag = static_cast<std::uint8_t>(0x10 * (set + 1));
        config.setU32(keys.dataSize, fontDataSize(setup));
        config.set(keys.sizes, sizeBytes, 28);
        config.set(keys.header, *keys.headerBytes, 10);
        config.setCommand(keys.setup, {0x1B, 0x55, tag});
        // Needs at least 13 sizes. Blocks 0 to 11 take consecutive keys, 0x140 to 0x14B in the
        // first set; block 12 has a key apart.
        for (std::size_t k = 0; k < 13; ++k) {
            std::vector<std::uint8_t> bytes(setup.sizes[k]);
            for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = subBlockByte(set, k, i);
            const auto key = static_cast<std::uint16_t>(k < 12 ? keys.fontKeys + k : keys.block12);
            config.set(key, bytes, setup.sizes[k]);
        }
        config.set(keys.block13, std::vector<std::uint8_t>(setup.lastBlockBytes, tag),
                   setup.lastBlockBytes);
        config.set(keys.record, std::vector<std::uint8_t>(12, tag), 12);
        config.setU16(keys.key125, static_cast<std::uint16_t>(0x1250 + set));
    }
    // Each of these three blocks repeats the low byte of its own key.
    config.set(0x109, std::vector<std::uint8_t>(16, 0x09), 16);
    config.set(0x10B, std::vector<std::uint8_t>(16, 0x0B), 16);
    config.set(0x10D, std::vector<std::uint8_t>(16, 0x0D), 16);
    config.setU16(0x120, 0x1200);
    return config;
}

// The record counts as a held block of the host, and the caller owns it. The fill makes fields the
// driver has not written recognisable. The host must have kRecordBytes free.
platform::MemHandle newDeviceRecord(host::Host& host) {
    const platform::MemHandle record = host.allocMem(hostif::kAllocFlags, kRecordBytes, 0x99);
    std::memset(host.resolveHandle(record, kRecordBytes), kRecordFill, kRecordBytes);
    return record;
}

}  // namespace device_test
