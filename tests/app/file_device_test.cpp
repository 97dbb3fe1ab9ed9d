// Which file: URIs may be devices, from their paths alone.
#include "app/file_device.hpp"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
