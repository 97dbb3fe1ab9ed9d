// The raster drivers people already have: Ghostscript's Epson devices and CUPS's
// rastertoepson printed a known page (scripts/make_preview_fixtures.py made the fixtures);
// the preview of each stream must show that page's dots where the stream put them.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/preview/stream_bytes.hpp"
#include "tests/support/cli_runner.hpp"

namespace {

using namespace preview_test;

const std::string kFolder = std::string(PINPRINT_SOURCE_DIR) + "/tests/preview/fixtures/";

struct Fixture {
    std::string name, source;
    std::uint32_t horizontalDpi, verticalDpi, pins;
    std::int64_t originX, originY;  // where the stream's first dot lies in the bitmap
    std::string comparison;         // exact or near
};

// Test names and failures show a fixture by its name.
void PrintTo(const Fixture& fixture, std::ostream* out) {
    *out << fixture.name;
}

std::vector<Fixture> fixtures() {
    std::ifstream list(kFolder + "fixtures.txt");
    std::vector<Fixture> out;
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Fixture f;
        fields >> f.name >> f.source >> f.horizontalDpi >> f.verticalDpi >> f.pins >> f.originX >>
            f.originY >> f.comparison;
        out.push_back(f);
    }
    return out;
}

using Colour = std::array<std::uint8_t, 3>;
using Picture = std::map<std::pair<std::int64_t, std::int64_t>, Colour>;  // the inked dots

// The bitmap a fixture was printed from, read with libpng.
Picture readBitmap(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << path;
    Picture dots;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint8_t* p = rgb.data() + 3 * (std::size_t{y} * image.width + x);
            if (p[0] != 255 || p[1] != 255 || p[2] != 255) dots[{x, y}] = {p[0], p[1], p[2]};
        }
    }
    return dots;
}

// The preview's dots in the bitmap's coordinates, each with the colour its inks make on
// white paper: cyan takes out red, magenta green, yellow blue, black everything.
Picture previewed(const preview::PagePicture& page, const Fixture& f) {
    Picture dots;
    for (int plane = 0; plane < preview::kPlanes; ++plane) {
        for (const Dot& dot : dotsOf(page, static_cast<preview::Plane>(plane))) {
            auto [entry, fresh] =
                dots.try_emplace({dot.x + f.originX, dot.y + f.originY}, Colour{255, 255, 255});
            Colour& rgb = entry->second;
            if (plane == 0 || plane == 3) rgb[2] = 0;  // yellow, black
            if (plane == 1 || plane == 3) rgb[1] = 0;  // magenta, black
            if (plane == 2 || plane == 3) rgb[0] = 0;  // cyan, black
        }
    }
    return dots;
}

std::string firstDifference(const Picture& expected, const Picture& got) {
    for (const auto& [at, colour] : expected) {
        const auto found = got.find(at);
        if (found == got.end() || found->second != colour) {
            return "bitmap dot (" + std::to_string(at.first) + "," + std::to_string(at.second) +
                   ") " + (found == got.end() ? "missing" : "in another colour");
        }
    }
    for (const auto& [at, colour] : got) {
        if (!expected.count(at)) {
            return "extra dot at (" + std::to_string(at.first) + "," + std::to_string(at.second) +
                   ")";
        }
    }
    return "";
}

class PeerStreams : public ::testing::TestWithParam<Fixture> {};

TEST_P(PeerStreams, PreviewBackToTheBitmapTheyWerePrintedFrom) {
    const Fixture& f = GetParam();
    const std::string stream = testing_support::readFile(kFolder + f.name + ".prn");
    ASSERT_FALSE(stream.empty()) << f.name;
    const auto rendering = render(Bytes(stream.begin(), stream.end()),
                                  gridOptions(f.horizontalDpi, f.verticalDpi, f.pins));
    EXPECT_EQ(rendering.warnings, std::vector<std::string>{});
    ASSERT_EQ(rendering.pages.size(), 1u);
    const Picture expected = readBitmap(kFolder + f.name + ".png");
    const Picture got = previewed(rendering.pages[0], f);
    ASSERT_GT(expected.size(), 500u);
    if (f.comparison == "exact") {
        EXPECT_EQ(firstDifference(expected, got), "") << f.name;
        return;
    }
    // Near: no dot strays more than a dot from the bitmap's, and most of them print.
    std::size_t printed = 0;
    for (const auto& [at, colour] : got) {
        bool close = false;
        for (int dy = -1; dy <= 1 && !close; ++dy) {
            for (int dx = -1; dx <= 1 && !close; ++dx) {
                close = expected.count({at.first + dx, at.second + dy}) > 0;
            }
        }
        EXPECT_TRUE(close) << f.name << ": a dot at (" << at.first << "," << at.second << ")";
        printed += expected.count(at);
    }
    EXPECT_GT(printed * 10, expected.size() * 6) << f.name;
}

INSTANTIATE_TEST_SUITE_P(GhostscriptAndCups, PeerStreams, ::testing::ValuesIn(fixtures()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
