// The bundled profiles: each loads, and each configures the module loaded from its shared
// library for a whole job, open to close, without leaving memory behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/profile/profile.hpp"
#include "interface/host_interface.hpp"
#include "platform/little_endian.hpp"
#include "tests/support/module_host.hpp"

namespace {

using testing_support::Load;
using testing_support::ModuleHost;

TEST(BundledProfiles, TheDocumentedOnesAreThereAndLoad) {
    // Both tests walk whatever bundledProfiles() returns, so a newly bundled profile is covered
    // without being listed here. The names below are the least that must be among them, and extra
    // stems are no failure.
    const std::vector<std::string> stems = host::bundledProfiles();
    for (const char* expected : {"fx-60", "fx-120", "fx-120-colour", "fx-240", "lq-180",
                                 "lq-180-colour", "lq-360", "lq-360-2pass"}) {
        EXPECT_NE(std::find(stems.begin(), stems.end(), expected), stems.end()) << expected;
    }
    EXPECT_NE(std::find(stems.begin(), stems.end(), host::kDefaultProfileStem), stems.end());
    for (const std::string& stem : stems) {
        host::ProfileError error;
        const auto profile = host::loadProfile(host::resolveProfilePath(stem), &error);
        ASSERT_TRUE(profile) << error.message;
        // The stem has to survive the trip from name to path to loaded profile, because it is the
        // name the profile was looked up by.
        EXPECT_EQ(profile->stem, stem);
    }
}

TEST(BundledProfiles, EachRunsADeviceJobThroughTheSharedLibrary) {
    for (const std::string& stem : host::bundledProfiles()) {
        SCOPED_TRACE(stem);
        host::ProfileError error;
        const auto profile = host::loadProfile(host::resolveProfilePath(stem), &error);
        // An assertion that ends the test, because the lines after it dereference the profile.
        ASSERT_TRUE(profile) << error.message;

        // Memory for the record, the column buffer and two passes of every plane.
        const std::uint32_t planeBytes = 2 * profile->passBytes();
        // The budget follows from the profile's own sizes, so a module that needs more than this
        // fails here. With a pass of 4,320 bytes and one plane, the planes' share is 8,640 bytes.
        const std::uint32_t budget = hostif::device::minimumBytes + profile->columnBufferBytes() +
                                     profile->planes * planeBytes;
        ModuleHost mh(Load::fromLibrary, host::HostOptions{budget});
        ASSERT_TRUE(mh.module);
        mh.host.setConfig(host::configFromProfile(*profile));
        mh.host.setColourPrinting(profile->colour ? 1 : 0);
        auto word = [&](std::size_t slot) {
            return mh.host.space().resolve(mh.host.driverSlot(slot), 2);
        };
        // The host fills this slot itself, ahead of openDevice. The pin count goes the other way:
        // it is read from its slot once openDevice has returned.
        platform::storeU16(word(hostif::slot::rowBytes), profile->rowBytes());

        const platform::MemHandle record =
            mh.host.allocMem(hostif::kAllocFlags, hostif::device::minimumBytes, 0);
        EXPECT_EQ(mh.callSlot<hostif::OpenDeviceFn>(hostif::slot::openDevice, 0, record),
                  hostif::openResult::done);
        EXPECT_EQ(platform::loadU16(word(hostif::slot::pinCount)), profile->pins);
        // Rounds up, so a last pass that is only partly filled still counts: 100 rows on 24 pins
        // are (100 + 23) / 24 = 5 passes.
        const auto passes =
            static_cast<std::uint16_t>((profile->height + profile->pins - 1) / profile->pins);
        // A band holds two passes, and an odd pass takes a band of its own: 5 passes give 3 bands.
        // That is also why the strip height below is twice the pins, 48 rows for 24 pins.
        EXPECT_EQ(mh.callSlot<hostif::AllocBandsFn>(hostif::slot::allocBands, passes, record),
                  (passes + 1) / 2);
        const std::uint8_t* bytes = mh.host.resolveHandle(record, hostif::device::minimumBytes);
        EXPECT_EQ(platform::loadU16(bytes + hostif::device::stripHeight), 2 * profile->pins);
        mh.callSlot<hostif::ClearBandsFn>(hostif::slot::clearBands);
        mh.callSlot<hostif::CloseDeviceFn>(hostif::slot::closeDevice);

        // The test allocated the record and so frees it itself. Only then can both counts be zero,
        // and a block still held is one the module did not give back between open and close.
        mh.host.freeMem(record, hostif::device::minimumBytes);
        EXPECT_EQ(mh.host.memory().blocksHeld(), 0u);
        EXPECT_EQ(mh.host.memory().farBlocksHeld(), 0u);
    }
}

}  // namespace
