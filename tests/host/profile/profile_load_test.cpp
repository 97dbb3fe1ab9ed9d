// Reading valid profiles: every table, the defaults of what is left out, and the driver
// configuration a profile becomes, checked through the module that reads it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/base/module_runtime.hpp"
#include "host/profile/profile.hpp"
#include "host/profile/profile_describe.hpp"
#include "host/runtime/driver_calls.hpp"
#include "host/text/text_setup.hpp"
#include "interface/host_interface.hpp"
#include "platform/little_endian.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/harness/module_internals.hpp"
#include "tests/support/module_host.hpp"
#include "tests/support/profile_files.hpp"

namespace internals = testing_support::internals;

namespace {

using testing_support::hexBytes;
using testing_support::Load;
using testing_support::ModuleHost;

// Built from the source folder, so that the tests do not depend on the directory they run in.
// ReadsEveryTable also uses it to work out the width table's full path.
const std::string kInputs = std::string(PINPRINT_SOURCE_DIR) + "/tests/inputs/profiles/";

// Returns an empty profile after recording the failure, so the caller can go on comparing without
// dereferencing a missing value. The loader's message is printed with the failure.
host::Profile load(const std::string& path) {
    host::ProfileError error;
    auto profile = host::loadProfile(path, &error);
    EXPECT_TRUE(profile) << error.message;
    return profile.value_or(host::Profile{});
}

// Copies raw memory into a vector, so that a comparison covers the length as well as the bytes and
// a mismatch prints both sides.
std::vector<std::uint8_t> bytesAt(const std::uint8_t* from, std::size_t length) {
    return {from, from + length};
}

TEST(ProfileLoad, ReadsEveryTable) {
    const host::Profile p = load(kInputs + "full-layout.toml");
    EXPECT_EQ(p.stem, "full-layout");
    EXPECT_EQ(p.rowBytes(), 180);  // 1436 dots round up to whole bytes
    EXPECT_TRUE(p.colour);
    // The value is above 0xFF, so a field one byte wide could not carry it.
    EXPECT_EQ(p.trailerByte, 0x100);
    EXPECT_EQ(p.planes, 4);
    EXPECT_EQ(p.columnBufferBytes(), 5000);
    EXPECT_EQ(p.variant1.setup, hexBytes("1B 55 01 1B 40"));
    EXPECT_EQ(p.text.widthUnit, 720);
    EXPECT_EQ(p.text.fixedWidth, 72);
    // The file name in the profile becomes a path in the profile's own folder.
    EXPECT_EQ(p.text.widthTable, kInputs + "full-layout-widths.bin");
    EXPECT_EQ(p.text.tablePosition, 16);
    EXPECT_EQ(p.font.subBlocks[0], hexBytes("01 00 02 00 AA BB 00 00"));
    EXPECT_EQ(p.font.subBlocks[2], hexBytes("05 00 00 00"));
    EXPECT_EQ(p.font.subBlocks[13].size(), 2u);
    // The fourteen sub-blocks add up to 59 bytes: 8 for number 0, four each for numbers 1 to 10,
    // then 6, 3 and 2 for numbers 11 to 13.
    EXPECT_EQ(p.font.dataSize(), 8 + 10 * 4 + 6 + 3 + 2u);
    EXPECT_EQ(p.font.recordKey100, hexBytes("10 11 12 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(p.font.recordKey10D.size(), 16u);
}

TEST(ProfileLoad, LeftOutFieldsTakeTheirDefaults) {
    profile_test::ScratchFolder folder;
    std::string text = profile_test::kValidProfile;
    // The key setup is listed twice because each variant has a setup line, and removing the first
    // leaves the second to be found. The trailer byte has to go with them, since validation
    // refuses a trailer without a setup command.
    for (const char* key : {"colour", "trailer_byte", "column_buffer", "setup", "setup"}) {
        text = profile_test::replaceLine(text, key, "");
    }
    const host::Profile p = load(folder.write("minimal.toml", text));
    EXPECT_FALSE(p.colour);
    EXPECT_EQ(p.trailerByte, 0);
    // The default is exactly one pass: 180 bytes a row times 24 pins, 4,320 bytes.
    EXPECT_EQ(p.columnBufferBytes(), 180 * 24);
    EXPECT_TRUE(p.variant0.setup.empty());
    // Without a font table, each of the fourteen sub-blocks still has 4 bytes, 56 in all.
    EXPECT_EQ(p.font.dataSize(), 14 * 4u);
    EXPECT_EQ(p.text.widthTable, "");
}

// The profile's values reach the driver through both key sets, each field within its room.
TEST(ProfileLoad, ConfiguresTheModuleThroughBothKeySets) {
    const host::Profile p = load(kInputs + "full-layout.toml");
    // The module is loaded into this process, where the internals functions below can look at the
    // state it keeps.
    ModuleHost mh(Load::inProcess);
    // The configuration has to be in place before openDevice is called, since the checks after the
    // open expect the profile's values.
    mh.host.setConfig(host::configFromProfile(p));
    const platform::MemHandle record =
        mh.host.allocMem(hostif::kAllocFlags, hostif::device::minimumBytes, 0);
    std::uint8_t* bytes = mh.host.resolveHandle(record, hostif::device::minimumBytes);
    for (std::uint16_t variant : {0, 1}) {
        SCOPED_TRACE(variant);
        // The fill marks bytes the driver leaves alone and wipes what the round before wrote. The
        // check four bytes into the font entries depends on it.
        std::memset(bytes, 0xAA, hostif::device::minimumBytes);
        ASSERT_EQ(mh.callSlot<hostif::OpenDeviceFn>(hostif::slot::openDevice, variant, record),
                  hostif::openResult::done);
        EXPECT_EQ(internals::planeCount(), 4);
        EXPECT_EQ(internals::columnBufferSize(), 5000);
        EXPECT_EQ(host::DriverCalls(mh.host).pinCount(), 24);
        EXPECT_EQ(internals::fontDataSize(), p.font.dataSize());
        EXPECT_EQ(internals::fontBlockSize(11), 6);
        EXPECT_EQ(internals::fontBlockSize(12), 3);
        const host::VariantCommands& commands = variant == 0 ? p.variant0 : p.variant1;
        // The stored command starts with its length, so the comparison begins one byte in.
        EXPECT_EQ(bytesAt(internals::passHeader().bytes + 1, internals::passHeader().length()),
                  commands.passHeader);
        EXPECT_EQ(bytesAt(internals::setupCommand().bytes + 1, internals::setupCommand().length()),
                  commands.setup);
        // Here the length byte is part of the comparison: 04, then the four bytes 0D 1B 4A 18.
        EXPECT_EQ(bytesAt(internals::advanceCommand().bytes, 5), hexBytes("04 0D 1B 4A 18"));
        EXPECT_EQ(internals::countFieldPos(), 8);

        const std::uint8_t* entries = bytes + hostif::device::fontEntries;
        EXPECT_EQ(bytesAt(entries, 4), hexBytes("01 00 02 00"));
        EXPECT_EQ(bytesAt(entries + 16, 4), hexBytes("03 00 04 00"));
        // Sub-block 0 goes on with AA BB 00 00 after its first four bytes, so finding the plain
        // fill here shows that those bytes were not copied along.
        EXPECT_EQ(bytesAt(entries + 4, 4), hexBytes("AA AA AA AA"));  // key 0x100 kept to 12 bytes
        EXPECT_EQ(bytesAt(bytes + hostif::device::fontKeyValue, 4), hexBytes("10 11 12 00"));
        EXPECT_EQ(bytesAt(bytes + hostif::device::key109, 2), hexBytes("09 00"));
        EXPECT_EQ(platform::loadU16(bytes + hostif::device::key120), 0x1234);
        EXPECT_EQ(platform::loadU16(bytes + hostif::device::key125), 0x5678);
        // Closes the device before the next round opens it again with the other variant on the
        // same record.
        mh.callSlot<hostif::CloseDeviceFn>(hostif::slot::closeDevice);
    }
}

// Loading the TOML that profileToml writes must give back the same values, compared through their
// JSON form. The copy has another name and another folder, so the width table must still be found
// from there and the JSON must not depend on the profile's stem.
TEST(ProfileLoad, ShownValuesLoadAsTheSameProfile) {
    profile_test::ScratchFolder folder;
    for (const std::string& path :
         {kInputs + "full-layout.toml", host::resolveProfilePath(host::kDefaultProfileStem)}) {
        SCOPED_TRACE(path);
        const host::Profile original = load(path);
        const host::Profile shown = load(folder.write("shown.toml", host::profileToml(original)));
        EXPECT_EQ(host::profileJson(shown), host::profileJson(original));
    }
}

TEST(ProfilePaths, AValueIsAPathOrABundledStem) {
    // The build tree lays the bundled profiles out as an install does: bin/../share/pinprint.
    const std::string bundled = host::resolveProfilePath("lq-180");
    EXPECT_TRUE(bundled.ends_with("/share/pinprint/profiles/lq-180.toml")) << bundled;
    // Comparing the contents shows that the laid-out copy is the same as the profile in the source
    // tree.
    EXPECT_EQ(
        testing_support::readFile(bundled),
        testing_support::readFile(std::string(PINPRINT_SOURCE_DIR) + "/profiles/lq-180.toml"));
    // A value that ends in .toml or contains a slash comes back unchanged, whether or not such a
    // file exists. Only the bare stem above is looked up among the bundled profiles.
    EXPECT_EQ(host::resolveProfilePath("lq-180.toml"), "lq-180.toml");
    EXPECT_EQ(host::resolveProfilePath("./lq-180"), "./lq-180");
    EXPECT_EQ(host::resolveProfilePath("/etc/printer"), "/etc/printer");
}

}  // namespace

// The printer application's worker gives up the rights to the profile's folder once the
// profile is loaded: its text jobs must need nothing more from that folder.
TEST(ProfileLoad, AWidthTableIsReadWithTheProfileAndNotNeededAgain) {
    profile_test::ScratchFolder folder;
    const std::string bundled = std::string(PINPRINT_SOURCE_DIR) + "/profiles/";
    // Profile and table are copied so that the table can be deleted without touching the source
    // tree. The copy beside the profile is the one that loading picks.
    std::filesystem::copy_file(bundled + "lq-180.toml", folder.path() / "lq-180.toml");
    std::filesystem::copy_file(bundled + "lq-roman.widths", folder.path() / "lq-roman.widths");
    const host::Profile profile = load((folder.path() / "lq-180.toml").string());
    std::string error;
    // The setup made while the table still exists is the reference for the one made after it is
    // gone.
    const auto before = host::makeTextSetup(profile, false, &error);
    ASSERT_TRUE(before) << error;
    std::filesystem::remove(folder.path() / "lq-roman.widths");
    // Nothing is loaded again here. The widths can only come from what the profile already holds,
    // so a setup that opened the file now would fail or differ.
    const auto after = host::makeTextSetup(profile, false, &error);
    ASSERT_TRUE(after) << error;
    EXPECT_EQ(after->printerData, before->printerData);
    // Equal data alone would also be found if neither setup had used the widths, so the second one
    // must still be proportional.
    EXPECT_TRUE(after->proportional);
}
