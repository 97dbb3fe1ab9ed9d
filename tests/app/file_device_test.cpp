// Which file: URIs may be devices, from their paths alone, and which missing files are made
// for them.
#include "app/file_device.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/cli_runner.hpp"

namespace {

TEST(FileDevice, OnlyPlainPathsAtOrBelowTheFolder) {
    struct Case {
        const char* uri;
        const char* folder;
        bool allowed;
    };
    const Case cases[] = {
        {"file:///srv/print/lq.prn", "/srv/print", true},
        {"file:///srv/print/sub/lq.prn?ext=txt", "/srv/print", true},
        {"file:///srv/print", "/srv/print", true},  // the folder itself: a file per job
        {"file:///srv/print/", "/srv/print", true},
        {"file:///srv/print/sub//", "/srv/print", false},
        {"file:///srv/printer/lq.prn", "/srv/print", false},  // a sibling sharing the prefix
        {"file:///srv/lq.prn", "/srv/print", false},
        {"file:///srv/print/../shadow", "/srv/print", false},
        {"file:///srv/print/./lq.prn", "/srv/print", false},
        {"file:///srv/print//lq.prn", "/srv/print", false},
        {"file:///srv/print/lq.prn", "", false},  // no folder: no file devices
        {"socket://srv/print/lq.prn", "/srv/print", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(!app::fileDeviceRefusal(c.uri, c.folder).has_value(), c.allowed);
    }
}

// Only a missing file that the folder allows is made: nothing outside it, through a link,
// by a path that is not plain, for a folder named by its slash, or with file devices off.
TEST(FileDevice, MakesOnlyTheMissingFilesOfAllowedDevices) {
    const std::string folder = testing_support::scratchDirectory("make-file-devices");
    const std::string outside = testing_support::scratchDirectory("make-file-outside");
    std::filesystem::create_directory(folder + "/sub");
    std::filesystem::create_directory_symlink(outside, folder + "/out");
    std::string error;
    ASSERT_TRUE(app::setFileDeviceFolder(folder, &error)) << error;
    struct Case {
        std::string uri;
        std::string path;
        bool made;
    };
    const Case cases[] = {
        {"file://" + folder + "/lq.prn", folder + "/lq.prn", true},
        {"file://" + folder + "/sub/lq.prn?ext=prn", folder + "/sub/lq.prn", true},
        {"file://" + outside + "/lq.prn", outside + "/lq.prn", false},
        {"file://" + folder + "/out/lq.prn", outside + "/lq.prn", false},
        {"file://" + folder + "/sub/../up.prn", folder + "/up.prn", false},
        {"file://" + folder + "/jobs/", folder + "/jobs", false},
        {"socket://" + folder + "/socket.prn", folder + "/socket.prn", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_TRUE(app::makeMissingFileDevice(c.uri, &error)) << error;
        struct stat made {};
        EXPECT_EQ(::lstat(c.path.c_str(), &made) == 0, c.made);
        if (c.made) {
            EXPECT_EQ(made.st_mode & 07777, 0600u);
        }
    }
    // An existing file is left as it is.
    testing_support::writeFile(folder + "/kept.prn", "kept");
    EXPECT_TRUE(app::makeMissingFileDevice("file://" + folder + "/kept.prn", &error)) << error;
    EXPECT_EQ(testing_support::readFile(folder + "/kept.prn"), "kept");

    ASSERT_TRUE(app::setFileDeviceFolder("", &error));
    EXPECT_TRUE(app::makeMissingFileDevice("file://" + folder + "/off.prn", &error));
    EXPECT_FALSE(std::filesystem::exists(folder + "/off.prn"));
}

}  // namespace
