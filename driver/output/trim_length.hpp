// The length of a buffer without its trailing zero bytes, measured in 16-bit words at even
// addresses: the column counts the printer is sent depend on that pairing, not just on
// where the last dot lies.
#pragma once

#include <cstdint>

namespace driver {

// Words begin at even memory addresses. Scanning from the end, the buffer's last byte, when
// it lies at an even address, is tested alone; every word below it counts as a whole; the
// buffer's first byte, when it lies at an odd address, is tested together with its second.
// The result is the end of the first non-zero unit found (0 when every byte is zero), so a
// buffer at an even address gives the position past its last non-zero byte rounded up to an
// even number, or `length` when that byte is an odd length's last. Never exceeds `length`.
std::uint16_t trimLength(const std::uint8_t* buffer, std::uint16_t length);

}  // namespace driver
