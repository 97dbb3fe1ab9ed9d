// Four-byte far addresses and memory handles of the segmented machine the module was made for.
#pragma once

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "host-facing tables are little-endian byte layouts read in place");

namespace platform {

// A far address: offset word in the low half, segment word in the high half, so that its
// four little-endian bytes are the offset word followed by the segment word.
using Addr = std::uint32_t;

// A handle of host memory: block number in the high word (0 = none), byte offset in the low.
using MemHandle = std::uint32_t;

constexpr Addr kNullAddr = 0;

constexpr Addr makeAddr(std::uint16_t segment, std::uint16_t offset) {
    return (static_cast<Addr>(segment) << 16) | offset;
}
constexpr std::uint16_t segmentOf(Addr address) {
    return static_cast<std::uint16_t>(address >> 16);
}
constexpr std::uint16_t offsetOf(Addr address) {
    return static_cast<std::uint16_t>(address);
}

// Offset arithmetic is 16-bit: the segment word never changes.
constexpr Addr addOffset(Addr address, std::uint16_t delta) {
    return makeAddr(segmentOf(address), static_cast<std::uint16_t>(offsetOf(address) + delta));
}

constexpr std::uint16_t handleBlock(MemHandle handle) {
    return static_cast<std::uint16_t>(handle >> 16);
}
constexpr std::uint16_t handleOffset(MemHandle handle) {
    return static_cast<std::uint16_t>(handle);
}
constexpr bool isNone(MemHandle handle) {
    return handleBlock(handle) == 0;
}

}  // namespace platform
