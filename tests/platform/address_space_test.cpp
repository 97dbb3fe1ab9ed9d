// The segmented address space: bounds-checked resolution, code addresses and windows.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/runtime/host.hpp"
#include "interface/host_interface.hpp"
#include "platform/address_space.hpp"

namespace {

using platform::AddressSpace;
using platform::makeAddr;

// The second operand is 32 bits wide while the first and the result are 16, so a call that names
// two 16-bit operands has a different signature even when the values would fit.
std::uint16_t addWords(std::uint16_t a, std::uint32_t b) {
    return static_cast<std::uint16_t>(a + b);
}

TEST(AddressSpace, ResolvesExactlyTheRangeInsideItsSegment) {
    AddressSpace space;
    alignas(2) std::uint8_t bytes[16] = {};
    const std::uint16_t segment = space.mapData(bytes, sizeof bytes, "sixteen");
    EXPECT_EQ(space.resolve(makeAddr(segment, 0), 16), bytes);
    EXPECT_EQ(space.resolve(makeAddr(segment, 15), 1), bytes + 15);
    // An empty range may sit one past the last byte, since 16 + 0 does not exceed the 16 bytes
    // mapped.
    EXPECT_EQ(space.resolve(makeAddr(segment, 16), 0), bytes + 16);
    // Offset 15 is inside the segment, but 15 + 2 = 17 is not: the whole range counts, not its
    // first byte.
    EXPECT_FALSE(space.isValid(makeAddr(segment, 15), 2));
    EXPECT_FALSE(space.isValid(makeAddr(0, 0), 1));
}

TEST(AddressSpaceDeath, RangeLeavingItsSegmentFaults) {
    AddressSpace space;
    alignas(2) std::uint8_t bytes[16] = {};
    const std::uint16_t segment = space.mapData(bytes, sizeof bytes, "sixteen");
    // 8 + 9 = 17, one byte too many. The statement runs in a child process, so the fault leaves
    // this test's space as it was for the two checks below.
    EXPECT_DEATH(space.resolve(makeAddr(segment, 8), 9), "leave segment 'sixteen' of 16 bytes");
    EXPECT_DEATH(space.resolve(makeAddr(0, 0), 1), "no data segment");
    // No segment was mapped after the first one, so the next number must fault just as segment 0
    // does.
    EXPECT_DEATH(space.resolve(makeAddr(segment + 1, 0), 1), "no data segment");
}

TEST(AddressSpace, OffsetArithmeticWrapsInSixteenBits) {
    // 0xFFFE + 3 = 0x10001, of which the low 16 bits, 1, stay. The carry is dropped and must not
    // reach segment number 7.
    EXPECT_EQ(platform::addOffset(makeAddr(7, 0xFFFE), 3), makeAddr(7, 1));
}

TEST(AddressSpace, CallsEntriesWithDeclaredSignatures) {
    AddressSpace space;
    const std::uint16_t code = space.newCodeSegment("test code");
    const platform::Addr entry = space.registerEntry(code, &addWords, "addWords");
    EXPECT_NE(platform::offsetOf(entry), 0) << "no entry point may look like a null address";
    // The template arguments spell out the signature, because the literals 40 and 2 alone would be
    // plain ints. The extra parentheses keep the macro from splitting the call at the commas
    // between them.
    EXPECT_EQ((space.call<std::uint16_t, std::uint16_t, std::uint32_t>(entry, 40, 2)), 42);
    EXPECT_EQ(space.entryName(entry), "addWords");
}

TEST(AddressSpaceDeath, WrongSignatureOrTrapFaults) {
    AddressSpace space;
    const std::uint16_t code = space.newCodeSegment("test code");
    const platform::Addr entry = space.registerEntry(code, &addWords, "addWords");
    const platform::Addr trap = space.registerTrap(code, "host service 9");
    // The last operand is declared 16 bits wide here and 32 in addWords. The value 2 fits both, so
    // it is the types that must be compared.
    EXPECT_DEATH((space.call<std::uint16_t, std::uint16_t, std::uint16_t>(entry, 1, 2)),
                 "call to addWords with signature");
    // A trap has an address like an entry, and calling it must fault with the name it was
    // registered under.
    EXPECT_DEATH((space.call<void>(trap)),
                 "call to host service 9, which this host does not provide");
    // The segment holds one entry and one trap, and offset 9 belongs to neither.
    EXPECT_DEATH((space.call<void>(makeAddr(code, 9))), "which is no entry point");
}

// Has the same signature as addWords on purpose: a call that reaches the wrong one passes the
// signature check and shows up in the result alone, 5 and 3 giving 2 instead of 8.
std::uint16_t subtractWords(std::uint16_t a, std::uint32_t b) {
    return static_cast<std::uint16_t>(a - b);
}

TEST(AddressSpace, CodeSegmentsRegisteringInTurnAndReusedNumbersCallTheRightEntry) {
    AddressSpace space;
    const std::uint16_t first = space.newCodeSegment("first");
    const std::uint16_t second = space.newCodeSegment("second");
    std::vector<platform::Addr> adds, subtracts;
    for (int i = 0; i < 40; ++i) {  // enough entries for the tables to grow and move
        adds.push_back(space.registerEntry(first, &addWords, "add"));
        subtracts.push_back(space.registerEntry(second, &subtractWords, "subtract"));
    }
    // Calls start after all 80 registrations, so the addresses handed out first must still hold
    // after the tables have grown.
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ((space.call<std::uint16_t, std::uint16_t, std::uint32_t>(adds[i], 5, 3)), 8);
        EXPECT_EQ((space.call<std::uint16_t, std::uint16_t, std::uint32_t>(subtracts[i], 5, 3)), 2);
    }
    space.release(first);
    const std::uint16_t reused = space.newCodeSegment("reused");
    EXPECT_EQ(reused, first) << "a released segment number is handed out again";
    // The stale address names a live segment again, but nothing is registered there yet. It must
    // fault and not reach the addWords of the released segment.
    EXPECT_DEATH((space.call<std::uint16_t, std::uint16_t, std::uint32_t>(adds[1], 5, 3)),
                 "which is no entry point");
    // Offsets start over in a reused segment, so its first entry gets the address adds[0] had, and
    // that address now subtracts: 5 - 3 = 2.
    const platform::Addr again = space.registerEntry(reused, &subtractWords, "subtract again");
    EXPECT_EQ(again, adds[0]);
    EXPECT_EQ((space.call<std::uint16_t, std::uint16_t, std::uint32_t>(again, 5, 3)), 2);
    // Releasing the first segment must leave the entries of the second callable.
    EXPECT_EQ((space.call<std::uint16_t, std::uint16_t, std::uint32_t>(subtracts[39], 9, 3)), 6);
}

// The window address is fetched once and used for both blocks, so what it shows has to follow the
// mapping and not the block present when it was fetched.
TEST(HostWindows, RemappingChangesWhatAnEarlierWindowAddressShows) {
    host::Host host;
    const platform::MemHandle first = host.allocMem(hostif::kAllocFlags, 8, 0);
    const platform::MemHandle second = host.allocMem(hostif::kAllocFlags, 4, 1);
    host.resolveHandle(first, 8)[0] = 0x11;
    host.resolveHandle(second, 4)[0] = 0x22;

    host.mapWindow(first, 1);
    const platform::Addr window = host.windowPointer(1);
    EXPECT_EQ(host.space().resolve(window, 8)[0], 0x11);
    host.mapWindow(second, 1);
    EXPECT_EQ(host.space().resolve(window, 4)[0], 0x22);
    // Five bytes would have fitted the 8-byte block mapped before, so the limit must change along
    // with the contents.
    EXPECT_FALSE(host.space().isValid(window, 5)) << "the window now ends with the smaller block";
}

TEST(HostWindows, HandlePlusOffsetShowsTheBlockFromThatByteOn) {
    host::Host host;
    const platform::MemHandle block = host.allocMem(hostif::kAllocFlags, 100, 0);
    host.resolveHandle(block, 100)[40] = 0x5A;
    // Adding 40 to the handle moves the window's start to byte 40, which leaves 100 - 40 = 60
    // bytes: a range of 60 resolves and one of 61 does not.
    host.mapWindow(block + 40, 0);
    const platform::Addr window = host.windowPointer(0);
    EXPECT_EQ(host.space().resolve(window, 60)[0], 0x5A);
    EXPECT_FALSE(host.space().isValid(window, 61));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(host.resolveHandle(block, 1)) % 2, 0u)
        << "blocks start at even addresses";
}

TEST(HostWindowsDeath, OnlyTheHostsWindowsMapAndPoint) {
    host::Host host;
    const platform::MemHandle block = host.allocMem(hostif::kAllocFlags, 4, 0);
    // Windows count from 0, so the highest valid number is one less than kWindows. The messages
    // expected below spell out 4 and must change if kWindows does.
    constexpr std::uint16_t last = hostif::kWindows - 1;
    host.mapWindow(block, last);
    EXPECT_EQ(host.space().resolve(host.windowPointer(last), 4), host.resolveHandle(block, 4));
    EXPECT_DEATH(host.mapWindow(block, last + 1), "mapWindow to window 4; there are 4");
    EXPECT_DEATH(host.windowPointer(last + 1), "windowPointer of window 4; there are 4");
}

TEST(HostMemory, BudgetBoundsAllocationAndAvailability) {
    host::Host host(host::HostOptions{1000});
    EXPECT_EQ(host.memory().available(), 1000);
    const platform::MemHandle block = host.allocMem(hostif::kAllocFlags, 600, 0);
    ASSERT_NE(platform::handleBlock(block), 0);
    EXPECT_EQ(host.memory().available(), 400);
    // One byte more than the 400 left. The refusal is a handle whose block is 0, and it must cost
    // nothing: freeing the 600 bytes brings back the full 1000 with no block held.
    EXPECT_EQ(platform::handleBlock(host.allocMem(hostif::kAllocFlags, 401, 0)), 0);
    host.freeMem(block, 600);
    EXPECT_EQ(host.memory().available(), 1000);
    EXPECT_EQ(host.memory().blocksHeld(), 0u);
}

}  // namespace
