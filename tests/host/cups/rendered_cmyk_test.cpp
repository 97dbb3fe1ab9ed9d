// CMYK rasters back to RGB: the renderer's rich greys are the greys they stood for, while
// black alone, plain colours and inks on no grey path keep the inks they hold.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/cups/rendered_cmyk.hpp"
#include "host/image/colour_separation.hpp"

namespace {

TEST(RenderedCmyk, RichGreysAreTheirGreysAndOtherInksStay) {
    const struct {
        const char* what;
        std::uint8_t cmyk[4];
        std::uint8_t rgb[3];
        int slack;
    } cases[] = {
        {"paper", {0, 0, 0, 0}, {255, 255, 255}, 0},
        {"the renderer's black", {184, 173, 171, 226}, {0, 0, 0}, 0},
        {"the renderer's 50 % grey", {130, 111, 111, 20}, {128, 128, 128}, 1},
        {"its 69 % grey (CMY and K)", {162, 147, 145, 89}, {80, 80, 80}, 1},
        {"its 25 % grey (CMY alone)", {61, 51, 52, 0}, {192, 192, 192}, 1},
        {"a grey between two measured ones", {123, 105, 105, 12}, {136, 136, 136}, 1},
        {"more than the renderer's black", {255, 255, 255, 255}, {0, 0, 0}, 0},
        {"full black over colour", {40, 0, 200, 255}, {0, 0, 0}, 0},
        {"a grey in black alone", {0, 0, 0, 128}, {127, 127, 127}, 0},
        {"pure cyan", {255, 0, 0, 0}, {0, 255, 255}, 0},
        {"a red", {0, 230, 220, 0}, {255, 25, 35}, 0},
        // Equal inks follow no grey path: the grey they share prints, and the rest of
        // each ink over it, 75 % dark as pinprint print makes a CMYK JPEG.
        {"CMYK 50 % each", {128, 128, 128, 128}, {70, 61, 61}, 2},
    };
    const host::RenderedCmyk rendered;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint8_t rgb[3];
        rendered.toRgb(c.cmyk, rgb);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(rgb[i], c.rgb[i], c.slack) << "channel " << i;
    }
    std::uint8_t rgb[3];
    const std::uint8_t equalInks[4] = {128, 128, 128, 128};
    rendered.toRgb(equalInks, rgb);
    EXPECT_NEAR(image::lightness(rgb[0], rgb[1], rgb[2]), 64, 3);
}

}  // namespace
