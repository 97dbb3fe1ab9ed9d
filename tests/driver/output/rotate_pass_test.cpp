// The pass conversion's kernels (the scalar one, and each SIMD one the processor has)
// against the dot-by-dot form, on plain memory.
#include "driver/output/rotate_pass.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "driver/output/rotate_kernels.hpp"
#include "tests/support/module_host.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A pass of `pins` rows in which each dot is set with the given chance (in 1/256), except in
// blank runs of whole bytes, so that both dense blocks and skipped ones occur.
Bytes randomPass(std::mt19937& random, std::uint16_t pins, std::uint16_t rowBytes,
                 unsigned chance) {
    Bytes pass(std::size_t{pins} * rowBytes);
    for (std::size_t i = 0; i < pass.size(); ++i) {
        if (random() % 4 == 0) continue;
        for (int bit = 0; bit < 8; ++bit) {
            if (random() % 256 < chance) pass[i] |= static_cast<std::uint8_t>(0x80 >> bit);
        }
    }
    return pass;
}

// Every kernel, and rotatePass whichever it runs. Row lengths on either side of the 8, 16
// and 32 bytes the kernels convert at a time, 45 and 90 (a 360 dpi row is 180 bytes), and
// full ink, so that every bit of a block is seen set and clear.
TEST(RotatePass, EveryKernelGivesTheBytesOfTheDotByDotForm) {
    std::size_t count = 0;
    const driver::PassKernel* kernels = driver::passKernels(&count);
    std::vector<driver::PassKernel> all(kernels, kernels + count);
    ASSERT_STREQ(all.front().name, "scalar");
#if defined(__x86_64__)
    ASSERT_GE(count, 2u) << "every x86-64 processor has SSE2";
#endif
    all.push_back({"rotatePass", driver::rotatePass});
    std::mt19937 random(42);
    constexpr std::size_t kGuard = 16;
    for (std::uint16_t pins : {8, 9, 16, 17, 24, 25, 48}) {
        for (std::uint16_t rowBytes : {1, 3, 7, 8, 9, 13, 15, 16, 17, 31, 32, 33, 45, 90, 181}) {
            for (unsigned chance : {256u, 128u, 40u, 2u, 0u}) {
                for (int pass = 0; pass < 4; ++pass) {
                    const Bytes source = randomPass(random, pins, rowBytes, chance);
                    const std::uint16_t bytesPerColumn = pins / 8;
                    const std::size_t converted = std::size_t{rowBytes} * 8 * bytesPerColumn;
                    Bytes perDot(converted + kGuard);
                    driver::rotatePassPerDot(source.data(), perDot.data(), rowBytes,
                                             bytesPerColumn);
                    for (const driver::PassKernel& kernel : all) {
                        Bytes fast(converted + kGuard);
                        const std::size_t dotsEnd =
                            kernel.convert(source.data(), fast.data(), rowBytes, bytesPerColumn);
                        ASSERT_EQ(fast, perDot) << kernel.name << ": pins " << pins << " rowBytes "
                                                << rowBytes << " chance " << chance << "\nsource "
                                                << testing_support::toHex(source);
                        ASSERT_EQ(Bytes(perDot.begin() + converted, perDot.end()), Bytes(kGuard));
                        ASSERT_LE(dotsEnd, converted);
                        ASSERT_EQ(Bytes(fast.begin() + dotsEnd, fast.end()),
                                  Bytes(fast.size() - dotsEnd))
                            << kernel.name << ": a dot past the bound it reported";
                    }
                }
            }
        }
    }
}

}  // namespace
