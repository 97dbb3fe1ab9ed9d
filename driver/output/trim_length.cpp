#include "driver/output/trim_length.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace driver {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The word-wise loads below read bytes in memory order as the low bytes of a word first.
static_assert(std::endian::native == std::endian::little,
              "the word-wise kernels assume a little-endian machine");

std::uint64_t load64(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Index of the highest byte of the (little-endian) non-zero word that is not zero.
std::size_t highestByte(std::uint64_t word) {
    return 7 - static_cast<std::size_t>(std::countl_zero(word)) / 8;
}

// Index of the last non-zero byte. Runs of 256 bytes from the end are ORed without a
// branch (vector code), and only the run that holds a non-zero byte is searched.
std::size_t lastNonZero(const std::uint8_t* buffer, std::size_t length) {
    constexpr std::size_t kRun = 256;
    std::size_t end = length;
    while (end >= kRun) {
        const std::uint8_t* run = buffer + end - kRun;
        std::uint64_t any = 0;
        for (std::size_t j = 0; j < kRun; j += 8) any |= load64(run + j);
        if (any != 0) break;
        end -= kRun;
    }
    for (; end >= 8; end -= 8) {
        if (const std::uint64_t word = load64(buffer + end - 8); word != 0) {
            return end - 8 + highestByte(word);
        }
    }
    for (; end > 0; --end) {
        if (buffer[end - 1] != 0) return end - 1;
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
