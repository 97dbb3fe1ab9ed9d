// Loading the module and driverInit: what the module installs and what it keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver/base/module_runtime.hpp"
#include "interface/host_interface.hpp"
#include "platform/little_endian.hpp"
#include "tests/support/harness/module_internals.hpp"
#include "tests/support/module_host.hpp"

namespace internals = testing_support::internals;

namespace {

using testing_support::Load;
using testing_support::ModuleHost;

// Slots whose entries belong to the host; driverInit must leave them as they are.
constexpr std::size_t kHostSlots[] = {3, 4, 6, 7, 8, 9, 10, 19, 21, 22};

// A slot takes four bytes of the table, so slot 3 is bytes 12 to 15.
std::vector<std::uint8_t> slotBytes(const std::vector<std::uint8_t>& table, std::size_t slot) {
    return {table.begin() + 4 * slot, table.begin() + 4 * slot + 4};
}

// Compares the table after loading with the host's defaults: the host's slots must be equal, the
// installed ones must differ.
TEST(DriverInit, SharedLibraryInstallsItsSlotsAndKeepsTheHostsOwn) {
    ModuleHost mh(Load::fromLibrary);
    ASSERT_TRUE(mh.module);
    EXPECT_EQ(mh.module.initResult(), 1);
    const std::vector<std::uint8_t> before = mh.host.defaultDriverTable();
    const std::vector<std::uint8_t> after(mh.host.driverTable().begin(),
                                          mh.host.driverTable().end());
    for (std::size_t slot : kHostSlots) {
        EXPECT_EQ(slotBytes(after, slot), slotBytes(before, slot)) << "slot " << slot;
    }
    for (std::size_t slot : hostif::kInstalledSlots) {
        EXPECT_NE(slotBytes(after, slot), slotBytes(before, slot)) << "slot " << slot;
    }
    EXPECT_EQ(mh.host.space().entryName(mh.host.driverSlot(hostif::slot::measureText)),
              "measureText");
    // This slot holds the address of a variable instead of a function, so it is checked by its
    // segment, which must be the module's data segment.
    EXPECT_EQ(platform::segmentOf(mh.host.driverSlot(hostif::slot::rowBytes)),
              mh.module.dataSegment());
}

// The module's copy is compared with the host's defaults and not with the live driver table,
// because the live table already carries the module's own entries.
TEST(DriverInit, KeepsTheHostTablesAsTheyWere) {
    ModuleHost mh(Load::inProcess);
    EXPECT_EQ(0, std::memcmp(internals::defaultTable().data(), mh.host.defaultDriverTable().data(),
                             hostif::kDriverTableBytes));
    EXPECT_EQ(0, std::memcmp(internals::hostServices().data(),
                             mh.host.space().resolve(mh.host.servicesAddress(), 224), 224));
}

TEST(DriverInit, ExposedVariablesAreWhatTheModuleReads) {
    ModuleHost mh(Load::inProcess);
    // Follows the address in a slot to the two bytes of the variable behind it.
    auto word = [&](std::size_t slot) {
        return mh.host.space().resolve(mh.host.driverSlot(slot), 2);
    };
    // Both directions are tried: the host writes two variables that the module reads, then the
    // module sets the pin count and the host reads it. Separate copies on either side would fail
    // one of them.
    platform::storeU16(word(hostif::slot::rowBytes), 180);
    platform::storeU16(word(hostif::slot::stripIndex), 7);
    EXPECT_EQ(internals::rowBytes(), 180);
    EXPECT_EQ(internals::stripIndex(), 7);
    internals::pinCount() = 24;
    EXPECT_EQ(platform::loadU16(word(hostif::slot::pinCount)), 24);
}

// Loading has already run driverInit once, so this call finds a table with the module's entries in
// it. The installed table must come out unchanged.
TEST(DriverInit, SecondCallKeepsTheHostDefaults) {
    ModuleHost mh(Load::inProcess);
    const std::vector<std::uint8_t> installed(mh.host.driverTable().begin(),
                                              mh.host.driverTable().end());
    EXPECT_EQ(mh.module.initialise(), 1);
    const std::vector<std::uint8_t> again(mh.host.driverTable().begin(),
                                          mh.host.driverTable().end());
    EXPECT_EQ(again, installed);
    // Only the host's slots are compared with the saved defaults; nothing is claimed here about
    // the saved entries of the installed slots.
    for (std::size_t slot : kHostSlots) {
        EXPECT_EQ(platform::loadU32(internals::defaultTable().data() + 4 * slot),
                  platform::loadU32(mh.host.defaultDriverTable().data() + 4 * slot));
    }
}

TEST(DriverInit, ReturnsOneWhateverTheTableHolds) {
    ModuleHost mh(Load::inProcess);
    // Overwrites the whole table, the host's entries included, to show that the result does not
    // depend on its contents.
    std::memset(mh.host.driverTable().data(), 0xA5, hostif::kDriverTableBytes);
    EXPECT_EQ(mh.module.initialise(), 1);
}

// The address found through the loaded library's entry record must be one the host knows under the
// name driverInit.
TEST(ModuleLoad, EntryRecordLeadsToDriverInit) {
    ModuleHost mh(Load::fromLibrary);
    EXPECT_EQ(mh.host.space().entryName(mh.module.driverInitAddress()), "driverInit");
}

}  // namespace
