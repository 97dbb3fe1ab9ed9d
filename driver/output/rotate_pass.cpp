// The fast pass conversion's scalar kernel, and the choice of the kernel rotatePass runs.
// The rows of one group of 8 (byte k of every column) lie one after
// the other; a group holding no dot is passed over at once. Otherwise the group is taken 8
// bytes of each row at a time, 64 dots wide, as eight 64-bit words, one word per row: byte m
// of the eight words is an 8 × 8 dot block, and three exchange steps transpose all eight
// blocks together, after which byte m of word i is the column byte of dot i of block m.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "driver/output/rotate_kernels.hpp"
#include "driver/output/rotate_pass.hpp"

namespace driver {

namespace {

// The word-wise loads below read bytes in memory order as the low bytes of a word first.
static_assert(std::endian::native == std::endian::little,
              "the word-wise kernels assume a little-endian machine");

std::uint64_t load64(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Whether `length` bytes hold no dot. Runs of 256 bytes are ORed without a branch, which
// the compiler turns into vector code, and the scan stops after the first run with a dot.
bool isBlank(const std::uint8_t* bytes, std::size_t length) {
    constexpr std::size_t kRun = 256;
    std::size_t i = 0;
    for (; i + kRun <= length; i += kRun) {
        std::uint64_t any = 0;
        for (std::size_t j = 0; j < kRun; j += 8) any |= load64(bytes + i + j);
        if (any != 0) return false;
    }
    std::uint64_t any = 0;
    for (; i + 8 <= length; i += 8) any |= load64(bytes + i);
    for (; i < length; ++i) any |= bytes[i];
    return any == 0;
}

// Within every byte lane, dot j sits in bit 7 - j. The step of distance d swaps the dots of
// word a whose index has bit d set with the dots of word b (d rows further down) whose index
// has it clear: the off-diagonal d × d blocks of every 8 × 8 block change places.
template <unsigned d>
[[gnu::always_inline]] inline void exchange(std::uint64_t& a, std::uint64_t& b) {
    constexpr std::uint64_t kLowHalves = d == 4   ? 0x0F0F0F0F0F0F0F0Full
                                         : d == 2 ? 0x3333333333333333ull
                                                  : 0x5555555555555555ull;
    const std::uint64_t swapped = (a ^ (b >> d)) & kLowHalves;
    a ^= swapped;
    b ^= swapped << d;
}

// Inlined so that the eight words stay in registers.
[[gnu::always_inline]] inline void transposeBlocks(std::uint64_t (&w)[8]) {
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

// Converts the first `blocks` blocks of a chunk of eight row words into the columns from
// `out` on, `step` bytes apart. Every column byte belongs to exactly one block, so it is
// stored, not combined; blocks without a dot are left as the cleared destination has them.
[[gnu::always_inline]] inline bool convertChunk(std::uint64_t (&w)[8], std::uint8_t* out,
                                                std::size_t step, std::size_t blocks) {
    std::uint64_t any = w[0] | w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7];
    if (any == 0) return false;
    transposeBlocks(w);
    // Block m is the low byte of every word once the words have moved down m bytes.
    for (std::size_t m = 0; m < blocks; ++m, any >>= 8) {
        if ((any & 0xFF) != 0) {
            std::uint8_t* column = out + 8 * m * step;
            for (std::size_t i = 0; i < 8; ++i) {
                column[i * step] = static_cast<std::uint8_t>(w[i]);
            }
        }
        for (std::uint64_t& word : w) word >>= 8;
    }
    return true;
}

// One group of 8 rows of `stride` bytes; returns the end of the columns of its last chunk
// holding a dot (0 for none). kStep is the column length when it is known at compile time
// (0: `runStep`), so that the stores take fixed offsets.
template <std::size_t kStep>
std::size_t rotateGroup(const std::uint8_t* rows, std::size_t stride, std::uint8_t* out,
                        std::size_t runStep) {
    const std::size_t step = kStep != 0 ? kStep : runStep;
    const std::size_t fullChunks = stride / 8;
    std::size_t end = 0;
    std::uint64_t w[8];
    for (std::size_t c = 0; c < fullChunks; ++c) {
        const std::uint8_t* p = rows + 8 * c;
        for (std::size_t r = 0; r < 8; ++r) w[r] = load64(p + r * stride);
        if (convertChunk(w, out + 64 * c * step, step, 8)) end = 64 * (c + 1) * step;
    }
    if (const std::size_t rest = stride % 8; rest != 0) {
        // The row's last bytes, padded with blank dots.
        const std::uint8_t* p = rows + 8 * fullChunks;
        for (std::size_t r = 0; r < 8; ++r) {
            w[r] = 0;
            std::memcpy(&w[r], p + r * stride, rest);
        }
        if (convertChunk(w, out + 64 * fullChunks * step, step, rest)) end = 8 * stride * step;
    }
    return end;
}

template <std::size_t kStep>
std::size_t rotateGroups(const std::uint8_t* source, std::uint8_t* destination, std::size_t stride,
                         std::size_t bytesPerColumn) {
    std::size_t end = 0;
    for (std::size_t k = 0; k < bytesPerColumn; ++k) {
        const std::uint8_t* rows = source + k * 8 * stride;
        if (isBlank(rows, 8 * stride)) continue;
        end = std::max(end, rotateGroup<kStep>(rows, stride, destination + k, bytesPerColumn));
    }
    return end;
}

}  // namespace

std::size_t rotatePassScalar(const std::uint8_t* source, std::uint8_t* destination,
                             std::uint16_t rowBytes, std::uint16_t bytesPerColumn) {
    switch (bytesPerColumn) {
        case 1:
            return rotateGroups<1>(source, destination, rowBytes, 1);
        case 2:
            return rotateGroups<2>(source, destination, rowBytes, 2);
        case 3:
            return rotateGroups<3>(source, destination, rowBytes, 3);
        case 6:
            return rotateGroups<6>(source, destination, rowBytes, 6);
        default:
            return rotateGroups<0>(source, destination, rowBytes, bytesPerColumn);
    }
}

namespace {

struct KernelList {
    PassKernel kernels[4];
    std::size_t count = 0;
};

// The processor's instruction sets are asked once; a kernel is listed only where it runs.
const KernelList& kernelList() {
    static const KernelList list = [] {
        KernelList found;
        found.kernels[found.count++] = {"scalar", rotatePassScalar};
#if defined(__x86_64__)
        found.kernels[found.count++] = {"sse2", rotatePassSse2};
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2")) {
            found.kernels[found.count++] = {"avx2", rotatePassAvx2};
            if (__builtin_cpu_supports("gfni")) {
                found.kernels[found.count++] = {"gfni", rotatePassGfni};
            }
        }
#endif
        return found;
    }();
    return list;
}

}  // namespace

const PassKernel* passKernels(std::size_t* count) {
    *count = kernelList().count;
    return kernelList().kernels;
}

std::size_t rotatePass(const std::uint8_t* source, std::uint8_t* destination,
                       std::uint16_t rowBytes, std::uint16_t bytesPerColumn) {
    static const RotateKernel fastest = [] {
        std::size_t count = 0;
        return passKernels(&count)[count - 1].convert;
    }();
    return fastest(source, destination, rowBytes, bytesPerColumn);
}

}  // namespace driver
