// The printer application serves the wide-carriage profiles as drivers of their own, with
// the wide paper the 8 in carriage cannot take.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/profile_driver.hpp"

namespace {

// A profile that fails to load is recorded as a test failure and yields an empty list, so the
// caller's comparisons still run and nothing dereferences the missing profile.
std::vector<std::string> mediaOf(const char* stem) {
    host::ProfileError error;
    const auto profile = host::loadProfileValue(stem, &error);
    EXPECT_TRUE(profile) << error.message;
    if (!profile) return {};
    pappl_pr_driver_data_t data{};
    EXPECT_TRUE(app::describeProfile(*profile, &data));
    // Copies the first num_media entries into strings, because data ends with this call and the
    // tests compare names by their text, not by pointer.
    return {data.media, data.media + data.num_media};
}

TEST(WideCarriageDrivers, AreListedAndTakeTheWidePaper) {
    std::vector<std::string> names;
    for (const pappl_pr_driver_t& driver : app::profileDrivers()) names.push_back(driver.name);
    for (const char* wide : {"fx-120-wide", "fx-240-wide", "lq-180-wide", "lq-360-2pass-wide"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), wide), names.end()) << wide;
    }
    const std::string widePaper = "na_fanfold-us_11x14.875in";
    const auto wide = mediaOf("lq-180-wide"), narrow = mediaOf("lq-180");
    EXPECT_NE(std::find(wide.begin(), wide.end(), widePaper), wide.end());
    EXPECT_EQ(std::find(narrow.begin(), narrow.end(), widePaper), narrow.end());
    // With the two searches above, the count catches a narrow size dropped from the wide list: the
    // wide paper may only add one entry.
    EXPECT_EQ(wide.size(), narrow.size() + 1) << "and all the paper of the narrow one";
}

}  // namespace
