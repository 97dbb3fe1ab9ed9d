// The PPDs written from the bundled profiles pick the profile a raster needs: the two-pass
// profiles are resolutions of their pin count's PPD, or of a two-pass PPD of their own
// where a one-pass profile already has their resolution.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/cups/ppd_profiles.hpp"

namespace {

TEST(PpdChoices, EachResolutionPicksItsProfile) {
    const struct {
        const char* ppd;
        std::uint32_t dpi[2];
        const char* stem;
    } cases[] = {
        {"pinprint-9pin", {240, 72}, "fx-240"},
        {"pinprint-9pin", {120, 72}, "fx-120"},
        {"pinprint-24pin", {360, 180}, "lq-360"},
        {"pinprint-24pin-2pass", {360, 180}, "lq-360-2pass"},
        {"pinprint-24pin-2pass", {180, 180}, "lq-180"},
        {"pinprint-24pin-colour", {180, 180}, "lq-180"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ppd);
        std::string error;
        const auto profiles = host::PpdProfiles::read(
            std::string(PINPRINT_BINARY_DIR) + "/share/ppd/pinprint/" + c.ppd + ".ppd", &error);
        ASSERT_TRUE(profiles) << error;
        host::RasterFormat format;
        format.resolution[0] = c.dpi[0];
        format.resolution[1] = c.dpi[1];
        EXPECT_EQ(profiles->forRaster(format, &error).value_or(error), c.stem);
    }
}

// A mono queue asks Ghostscript for 1-bit pages unless the job picks Gray (dithered 8-bit
// grey, for photos); a colour queue for CMYK.
TEST(PpdChoices, MonoQueuesTakeOneBitPagesByDefault) {
    const struct {
        const char* ppd;
        const char* defaultModel;
    } cases[] = {
        {"pinprint-9pin", "Black"},
        {"pinprint-24pin", "Black"},
        {"pinprint-24pin-2pass", "Black"},
        {"pinprint-24pin-colour", "CMYK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ppd);
        std::ifstream file(std::string(PINPRINT_BINARY_DIR) + "/share/ppd/pinprint/" + c.ppd +
                           ".ppd");
        std::stringstream text;
        text << file.rdbuf();
        const std::string ppd = text.str();
        EXPECT_NE(ppd.find(std::string("\n*DefaultColorModel: ") + c.defaultModel + "\n"),
                  std::string::npos);
        EXPECT_NE(ppd.find("\n*ColorModel Gray/"), std::string::npos);
        EXPECT_NE(ppd.find("\n*ColorModel Black/Black and white: \"<</cupsColorSpace "
                           "3/cupsBitsPerColor 1/"),
                  std::string::npos);
    }
}

}  // namespace
