// The fast pass conversion. For each group of 8 rows (one byte of every column) it takes
// 8 bytes of each row at a time, 64 dots wide, as eight 64-bit words, one word per row. Byte m
// of the eight words is an 8 × 8 dot block; three exchange steps transpose all eight blocks
// at once, after which byte m of word i is the column byte of dot i of the block.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "driver/output/rotate_pass.hpp"

namespace driver {

namespace {

// Eight bytes of a row, the first in the low byte; fewer at the row's end, the rest zero.
std::uint64_t loadRowBytes(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t word = 0;
    if (count == 8) {
        std::memcpy(&word, bytes, 8);
    } else {
        std::memcpy(&word, bytes, count);
    }
    return word;
}

// Within every byte lane, dot j sits in bit 7 - j. The step of distance d swaps the dots of
// word a whose index has bit d set with the dots of word b (d rows further down) whose index
// has it clear: the off-diagonal d × d blocks of every 8 × 8 block change places.
template <unsigned d>
void exchange(std::uint64_t& a, std::uint64_t& b) {
    constexpr std::uint64_t kLowHalves = d == 4   ? 0x0F0F0F0F0F0F0F0Full
                                         : d == 2 ? 0x3333333333333333ull
                                                  : 0x5555555555555555ull;
    const std::uint64_t swapped = (a ^ (b >> d)) & kLowHalves;
    a ^= swapped;
    b ^= swapped << d;
}

void transposeBlocks(std::uint64_t (&w)[8]) {
    exchange<4>(w[0], w[4]);
    exchange<4>(w[1], w[5]);
    exchange<4>(w[2], w[6]);
    exchange<4>(w[3], w[7]);
    exchange<2>(w[0], w[2]);
    exchange<2>(w[1], w[3]);
    exchange<2>(w[4], w[6]);
    exchange<2>(w[5], w[7]);
    exchange<1>(w[0], w[1]);
    exchange<1>(w[2], w[3]);
    exchange<1>(w[4], w[5]);
    exchange<1>(w[6], w[7]);
}

}  // namespace

void rotatePass(const std::uint8_t* source, std::uint8_t* destination, std::uint16_t rowBytes,
                std::uint16_t bytesPerColumn) {
    const std::size_t stride = rowBytes;
    const std::size_t columnStep = bytesPerColumn;
    for (std::size_t k = 0; k < bytesPerColumn; ++k) {
        const std::uint8_t* group = source + k * 8 * stride;
        std::uint8_t* columnBytes = destination + k;
        for (std::size_t first = 0; first < stride; first += 8) {
            const std::size_t count = std::min<std::size_t>(8, stride - first);
            std::uint64_t w[8];
            std::uint64_t any = 0;
            for (std::size_t r = 0; r < 8; ++r) {
                w[r] = loadRowBytes(group + r * stride + first, count);
                any |= w[r];
            }
            if (any == 0) continue;
            transposeBlocks(w);
            for (std::size_t m = 0; m < count; ++m) {
                if (((any >> (8 * m)) & 0xFF) == 0) continue;  // 8 blank columns
                std::uint8_t* out = columnBytes + (first + m) * 8 * columnStep;
                for (std::size_t i = 0; i < 8; ++i) {
                    out[i * columnStep] |= static_cast<std::uint8_t>(w[i] >> (8 * m));
                }
            }
        }
    }
}

}  // namespace driver
