#include "driver/output/trim_length.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace driver {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

std::uint64_t load64(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Index of the highest byte of the (little-endian) non-zero word that is not zero.
std::size_t highestByte(std::uint64_t word) {
    return 7 - static_cast<std::size_t>(std::countl_zero(word)) / 8;
}

// Index of the last non-zero byte, a 32-byte stretch at a time while the buffer allows.
std::size_t lastNonZero(const std::uint8_t* buffer, std::size_t length) {
    std::size_t end = length;
    while (end >= 32) {
        const std::uint8_t* block = buffer + end - 32;
        const std::uint64_t w0 = load64(block), w1 = load64(block + 8), w2 = load64(block + 16),
                            w3 = load64(block + 24);
        if ((w0 | w1 | w2 | w3) != 0) {
            if (w3 != 0) return end - 32 + 24 + highestByte(w3);
            if (w2 != 0) return end - 32 + 16 + highestByte(w2);
            if (w1 != 0) return end - 32 + 8 + highestByte(w1);
            return end - 32 + highestByte(w0);
        }
        end -= 32;
    }
    while (end > 0) {
        if (buffer[end - 1] != 0) return end - 1;
        --end;
    }
    return kNone;
}

}  // namespace

std::uint16_t trimLength(const std::uint8_t* buffer, std::uint16_t length) {
    const std::size_t last = lastNonZero(buffer, length);
    if (last == kNone) return 0;

    // The end of the unit that holds the last non-zero byte.
    const bool evenAddress = ((reinterpret_cast<std::uintptr_t>(buffer) + last) & 1) == 0;
    std::size_t end;
    if (evenAddress) {
        end = last + 1 == length ? length : last + 2;  // a lone last byte, or a word's low byte
    } else {
        end = last == 0 ? 2 : last + 1;  // the first byte with its partner, or a word's high byte
    }
    // Only a one-byte buffer at an odd address would reach past its end.
    return static_cast<std::uint16_t>(std::min<std::size_t>(end, length));
}

}  // namespace driver
