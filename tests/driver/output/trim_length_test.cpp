// trimLength on plain memory at even and odd addresses.
#include "driver/output/trim_length.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The word scan as the driver has always done it, address by address: the last byte alone
// when its address is even, then the words at even addresses from the highest down, then
// the first two bytes once more.
std::uint16_t wordScan(const std::uint8_t* buffer, std::uint16_t length) {
    const auto base = reinterpret_cast<std::uintptr_t>(buffer);
    std::uintptr_t end = base + length;  // one past the last byte not yet tested
    if (((end - 1) & 1) == 0) {
        if (buffer[length - 1] != 0) return length;
        --end;
    }
    for (; end >= base + 2; end -= 2) {
        if (buffer[end - 2 - base] != 0 || buffer[end - 1 - base] != 0) {
            return static_cast<std::uint16_t>(end - base);
        }
    }
    return buffer[0] != 0 || buffer[1] != 0 ? 2 : 0;
}

// An even-aligned store with room for a buffer at offset 0 or 1.
struct Store {
    alignas(16) std::uint8_t bytes[300] = {};
    std::uint8_t* at(bool odd) { return bytes + (odd ? 1 : 0); }
};

TEST(TrimLength, NamedCases) {
    const struct {
        bool odd;
        std::uint16_t length;
        std::vector<std::uint16_t> nonZero;
        std::uint16_t expected;
    } cases[] = {
        {false, 48, {}, 0},
        {true, 48, {}, 0},
        {false, 9, {8}, 9},  // odd length, last byte at an even address, alone
        {true, 9, {0}, 2},   // first byte at an odd address pairs with the second
        {true, 2, {0}, 2},
        {false, 10, {4}, 6},  // rounded up to the end of its word
        {false, 10, {5}, 6},
        {true, 10, {1}, 3},   // at an odd address the words start at byte 1
        {true, 10, {9}, 10},  // last byte at an even address again
        {false, 300, {0, 150, 299}, 300},
        {false, 300, {0, 150, 297}, 298},
        {false, 2, {1}, 2},
        {false, 300, {40}, 42},  // found past a long run of zero words
    };
    for (const auto& c : cases) {
        Store store;
        std::uint8_t* buffer = store.at(c.odd);
        for (std::uint16_t i : c.nonZero) buffer[i] = 0x10;
        EXPECT_EQ(driver::trimLength(buffer, c.length), c.expected)
            << "odd " << c.odd << " length " << c.length;
    }
}

TEST(TrimLength, MatchesTheWordScanAtBothParities) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 20000; ++trial) {
        Store store;
        const bool odd = trial % 2 == 1;
        const auto length = static_cast<std::uint16_t>(2 + random() % 280);
        std::uint8_t* buffer = store.at(odd);
        const unsigned dots = random() % 4;  // mostly sparse: the last bytes decide
        for (unsigned d = 0; d < dots; ++d) buffer[random() % length] = 1 + random() % 255;
        ASSERT_EQ(driver::trimLength(buffer, length), wordScan(buffer, length))
            << "odd " << odd << " length " << length << " trial " << trial;
    }
}

TEST(TrimLength, ShortLengthsStayInside) {
    Store store;
    EXPECT_EQ(driver::trimLength(store.at(false), 0), 0);
    store.bytes[1] = 1;
    EXPECT_EQ(driver::trimLength(store.at(true), 1), 1)
        << "the odd first byte's partner is outside";
    EXPECT_EQ(driver::trimLength(store.at(false), 1), 0);
}

}  // namespace
