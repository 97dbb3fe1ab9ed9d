// What the driver prints, the previewer shows: random pages of rectangles in every colour go
// through `pinprint draw` (the real module, loaded from its shared library) for every bundled
// profile, and each plane of each previewed page must be exactly the dots the pages ask for.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "tests/preview/stream_bytes.hpp"
#include "tests/support/cli_runner.hpp"

namespace {

using namespace preview_test;
using testing_support::readFile;
using testing_support::runPinprint;
using testing_support::scratchDirectory;
using testing_support::writeFile;

constexpr int kWidth = 400;  // within every profile's width, 9-pin ones at 60 dpi included
constexpr int kHeight = 150;

// A filled rectangle in dots. Its colour is a number from 0 to 15 in which bit n asks for a dot in
// plane n.
struct Rect {
    int x, y, w, h, colour;
};

// The same seed gives the same page on every platform, because the standard fixes the output of
// mt19937. Taking remainders keeps it so, while the standard distributions may differ between
// libraries. The order of the draws is part of the result.
std::vector<Rect> randomRects(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<Rect> rects;
    for (int i = 0; i < 40; ++i) {
        const int x = static_cast<int>(random() % kWidth);
        const int y = static_cast<int>(random() % kHeight);
        // The size is limited by the room left, so a rectangle never leaves the page: at x = 390
        // the width is 1 to 10, at x = 399 it is 1. Since x stays below kWidth, the divisor is at
        // least 1.
        const int w = 1 + static_cast<int>(random() % std::min(60, kWidth - x));
        const int h = 1 + static_cast<int>(random() % std::min(40, kHeight - y));
        // Colour 0 is included, and such a rectangle wipes out what lies under it.
        rects.push_back({x, y, w, h, static_cast<int>(random() % 16)});
    }
    return rects;
}

// Writes the page size and then the rectangles in their order, which matters because later ones
// cover earlier ones.
std::string script(const std::vector<Rect>& rects) {
    std::ostringstream out;
    out << "page " << kWidth << " " << kHeight << "\n";
    for (const Rect& r : rects) {
        out << "rect " << r.x << " " << r.y << " " << r.w << " " << r.h << " " << r.colour << "\n";
    }
    return out.str();
}

// Drawing is opaque: each dot keeps the colour of the last rectangle over it.
std::vector<int> colours(const std::vector<Rect>& rects) {
    std::vector<int> dots(kWidth * kHeight, 0);
    for (const Rect& r : rects) {
        for (int y = r.y; y < r.y + r.h; ++y) {
            for (int x = r.x; x < r.x + r.w; ++x) dots[y * kWidth + x] = r.colour;
        }
    }
    return dots;
}

// The first differing dot, or "" when the plane matches.
std::string compare(const preview::PagePicture& page, preview::Plane plane,
                    const std::vector<int>& expected, int bit) {
    // Runs over the larger of the picture and the drawn area in both directions. A picture cropped
    // too short thus shows up as missing dots, and ink beyond 400 by 150 as extra ones. For that,
    // dot() is also asked about places past the picture's edge.
    for (std::uint32_t y = 0; y < std::max<std::uint32_t>(page.height(), kHeight); ++y) {
        for (std::uint32_t x = 0; x < std::max<std::uint32_t>(page.width(), kWidth); ++x) {
            // The bounds are tested first because expected holds nothing beyond kWidth by kHeight.
            // Colour 5, binary 0101, wants a dot in planes 0 and 2.
            const bool want =
                x < kWidth && y < kHeight && (expected[y * kWidth + x] >> bit & 1) != 0;
            if (page.dot(plane, x, y) != want) {
                return "dot (" + std::to_string(x) + "," + std::to_string(y) + ") is " +
                       (want ? "missing" : "extra");
            }
        }
    }
    return "";
}

class DriverRoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(DriverRoundTrip, EveryPlaneOfEveryPageComesBackDotForDot) {
    const std::string profile = GetParam();
    const std::string dir = scratchDirectory("preview-round-trip-" + profile);
    // Two different seeds, so pages that come back swapped or printed twice are noticed.
    const auto first = randomRects(1), second = randomRects(2);
    writeFile(dir + "/a.draw", script(first));
    writeFile(dir + "/b.draw", script(second));
    const auto run = runPinprint("draw " + dir + "/a.draw " + dir + "/b.draw --profile " + profile +
                                 " -o " + dir + "/out.prn");
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::string error;
    // The previewer gets its grid from the profile the driver printed with, as the stream's dots
    // can be placed correctly only on the same grid.
    const auto grid = preview::readProfileGrid(
        std::string(PINPRINT_SOURCE_DIR) + "/profiles/" + profile + ".toml", &error);
    ASSERT_TRUE(grid) << error;
    preview::RenderOptions options;
    options.grid = grid->grid;
    const std::string stream = readFile(dir + "/out.prn");
    const auto rendering = render(Bytes(stream.begin(), stream.end()), options);
    EXPECT_EQ(rendering.warnings, std::vector<std::string>{});
    // Must stop the test here, since the loop below indexes both pages.
    ASSERT_EQ(rendering.pages.size(), 2u);

    // Colour profiles are recognised by their name, so a new one needs "colour" in it to have all
    // its planes compared.
    const bool colour = profile.find("colour") != std::string::npos;
    for (int p = 0; p < 2; ++p) {
        const auto expected = colours(p == 0 ? first : second);
        const auto& page = rendering.pages[p];
        if (!colour) {
            // One plane: colour bit 0 prints, in black.
            EXPECT_EQ(compare(page, preview::Plane::Black, expected, 0), "") << "page " << p + 1;
            continue;
        }
        for (int bit = 0; bit < preview::kPlanes; ++bit) {
            EXPECT_EQ(compare(page, static_cast<preview::Plane>(bit), expected, bit), "")
                << "page " << p + 1 << ", plane " << bit;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BundledProfiles, DriverRoundTrip,
                         ::testing::Values("fx-60", "fx-120", "fx-120-colour", "lq-180", "lq-360",
                                           "lq-180-colour"),
                         [](const auto& info) {
                             // Test names may not contain a hyphen, so "fx-120-colour" becomes
                             // "fx_120_colour".
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
