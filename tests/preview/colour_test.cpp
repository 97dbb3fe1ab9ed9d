// Ribbon colours: ESC r selects the bands a dot prints with, and pictures compose them as ink
// on white paper, or show one band alone.
#include <gtest/gtest.h>

#include "tests/preview/stream_bytes.hpp"

namespace {

using namespace preview_test;
using preview::Plane;

constexpr int ESC = 0x1B;

// Seven dots side by side, one in each ribbon colour 0-6, then an eighth in 3 over 4 (violet
// on yellow, which is black to the eye: all three inks).
Bytes rainbow() {
    Bytes stream;
    for (int n = 0; n <= 6; ++n) stream = stream + bytes({ESC, 'r', n}) + topDot();
    return stream + bytes({ESC, 'r', '4'}) + topDot() +
           bytes({ESC, '\\', 0xFF, 0xFF, ESC, 'r', 3}) + topDot();
}

TEST(Colour, EachRibbonColourPrintsWithItsBands) {
    const auto rendering = render(rainbow(), gridOptions(180, 180, 24));
    const auto& page = rendering.pages.at(0);
    const struct {
        Plane plane;
        std::vector<Dot> dots;
    } expected[] = {
        {Plane::Black, {{0, 0}}},
        {Plane::Magenta, {{1, 0}, {3, 0}, {5, 0}, {7, 0}}},
        {Plane::Cyan, {{2, 0}, {3, 0}, {6, 0}, {7, 0}}},
        {Plane::Yellow, {{4, 0}, {5, 0}, {6, 0}, {7, 0}}},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(describe(dotsOf(page, e.plane)), describe(e.dots)) << static_cast<int>(e.plane);
    }
}

TEST(Colour, PpmComposesInkOnWhitePaperAndAPlaneStandsAlone) {
    const auto rendering = render(rainbow(), gridOptions(180, 180, 24));
    const auto& page = rendering.pages.at(0);
    const auto ppm = preview::encodePicture(page, {preview::PictureFormat::Ppm, std::nullopt});
    const std::string header = "P6\n1440 1\n255\n";
    ASSERT_EQ(std::string(ppm.begin(), ppm.begin() + header.size()), header);
    const std::uint8_t expected[9][3] = {{0, 0, 0},   {255, 0, 255}, {0, 255, 255},
                                         {0, 0, 255}, {255, 255, 0}, {255, 0, 0},
                                         {0, 255, 0}, {0, 0, 0},     {255, 255, 255}};
    const char* names[] = {"black",  "magenta", "cyan",       "violet", "yellow",
                           "orange", "green",   "three inks", "paper"};
    for (int x = 0; x < 9; ++x) {
        const std::uint8_t* rgb = ppm.data() + header.size() + 3 * x;
        EXPECT_EQ((std::vector<int>{rgb[0], rgb[1], rgb[2]}),
                  (std::vector<int>{expected[x][0], expected[x][1], expected[x][2]}))
            << names[x];
    }
    // The magenta band alone, as PBM: magenta, violet, orange and the mix.
    const auto pbm = preview::encodePicture(page, {preview::PictureFormat::Pbm, Plane::Magenta});
    const std::string pbmHeader = "P4\n1440 1\n";
    ASSERT_EQ(pbm.size(), pbmHeader.size() + 180);
    EXPECT_EQ(pbm[pbmHeader.size()], 0b01010101);
    // Without a plane, PBM shows every dot of any colour.
    const auto any = preview::encodePicture(page, {preview::PictureFormat::Pbm, std::nullopt});
    EXPECT_EQ(any[pbmHeader.size()], 0xFF);
}

TEST(Colour, PngIsBilevelForBlackPagesAndAPaletteForColourOnes) {
    const auto colourPage = render(rainbow(), gridOptions(180, 180, 24)).pages.at(0);
    const auto blackPage = render(topDot(), gridOptions(180, 180, 24)).pages.at(0);
    auto ihdr = [](const std::vector<std::uint8_t>& png) {
        // Signature (8), chunk length (4), "IHDR", width, height, bit depth, colour type.
        EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
        return std::vector<int>{png[24], png[25]};
    };
    EXPECT_EQ(ihdr(preview::encodePicture(blackPage, {})), (std::vector<int>{1, 0}));
    EXPECT_EQ(ihdr(preview::encodePicture(colourPage, {})), (std::vector<int>{4, 3}));
    EXPECT_EQ(ihdr(preview::encodePicture(colourPage, {preview::PictureFormat::Png, Plane::Cyan})),
              (std::vector<int>{1, 0}));
}

}  // namespace
