// Reads and writes of 16- and 32-bit little-endian words in host-facing byte layouts.
#pragma once

#include <cstdint>
#include <cstring>

namespace platform {

inline std::uint16_t loadU16(const std::uint8_t* bytes) {
    std::uint16_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
inline std::uint32_t loadU32(const std::uint8_t* bytes) {
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
inline void storeU16(std::uint8_t* bytes, std::uint16_t value) {
    std::memcpy(bytes, &value, sizeof value);
}
inline void storeU32(std::uint8_t* bytes, std::uint32_t value) {
    std::memcpy(bytes, &value, sizeof value);
}

}  // namespace platform
