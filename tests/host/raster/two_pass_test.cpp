// Two-pass profiles through the real module: every line prints as the even columns and then,
// after CR, the odd ones, so the passes together are exactly the page, neither pass holds
// two adjacent dots, and a pass with nothing to print is not sent.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "host/job/page_job.hpp"
#include "host/profile/profile.hpp"
#include "host/raster/raster_page.hpp"
#include "interface/host_interface.hpp"
#include "tests/support/escp_graphics_reader.hpp"
#include "tests/support/memory_rows.hpp"
#include "tests/support/module_host.hpp"

namespace {

using testing_support::MemoryRows;

host::Profile bundled(const char* stem) {
    host::ProfileError error;
    auto profile = host::loadProfileValue(stem, &error);
    EXPECT_TRUE(profile) << error.message;
    return profile.value_or(host::Profile{});
}

std::vector<std::uint8_t> print(const host::Profile& profile, int width, int height,
                                const std::vector<std::uint8_t>& pixels,
                                std::uint32_t budget = std::uint32_t{1} << 24) {
    testing_support::ModuleHost mh(testing_support::Load::fromLibrary, host::HostOptions{budget});
    host::RasterCanvas canvas(mh.host, profile);
    MemoryRows rows(width, pixels);
    host::RasterPage page(canvas, rows, static_cast<std::uint16_t>(width), height);
    host::PageJob job(mh.host, profile, {});
    const host::JobOutcome outcome = job.print(page);
    EXPECT_EQ(outcome.kind, host::JobOutcome::Kind::done) << outcome.message;
    const auto bytes = mh.sink.bytes();
    return {bytes.begin(), bytes.end()};
}

// The whole stream of a small page: each plane's pass trimmed on its own (to whole words of
// column bytes), both behind CR.
TEST(TwoPass, StreamOfOneLine) {
    const host::Profile profile = bundled("fx-240");
    std::vector<std::uint8_t> pixels(10 * 8, 0);
    for (int x = 0; x < 10; ++x) pixels[x] = 1;  // the top row, ten dots
    pixels[7 * 10 + 8] = 1;                      // and one dot in the pass's last row
    const std::vector<std::uint8_t> expected = {
        0x1B, 0x55, 0x01,                                         // setup: one direction
        0x0D, 0x1B, 0x2A, 0x03, 0x0A, 0x00,                       // even columns 0 to 8
        0x80, 0,    0x80, 0,    0x80, 0,    0x80, 0,    0x81, 0,  //
        0x0D, 0x1B, 0x2A, 0x03, 0x0A, 0x00,  // odd columns 1 to 9, over the same line
        0,    0x80, 0,    0x80, 0,    0x80, 0,    0x80, 0,    0x80,  //
        0x1B, 0x55, 0x00,                                            // trailer
        0x0D, 0x1B, 0x4A, 0x18,                                      // advance
        0x0C};
    EXPECT_EQ(print(profile, 10, 8, pixels), expected);
}

// Random pages on both two-pass profiles, with strips of one pass and of many.
TEST(TwoPass, PassesTogetherAreThePageAndNeitherHoldsAdjacentDots) {
    std::mt19937 random(11);
    for (const char* stem : {"fx-240", "lq-360-2pass"}) {
        const host::Profile profile = bundled(stem);
        const int rowsPerUnit = profile.pins == 8 ? 3 : 1;  // ESC J units per raster row
        for (const auto& [width, height] :
             {std::pair{157, 101}, std::pair{1, 9}, std::pair{640, 48}}) {
            SCOPED_TRACE(std::string(stem) + " " + std::to_string(width) + " x " +
                         std::to_string(height));
            std::vector<std::uint8_t> pixels(std::size_t(width) * height);
            std::set<std::pair<int, int>> expected;
            std::uniform_int_distribution<int> colour(0, 15), style(0, 2);
            for (int y = 0; y < height; ++y) {
                const int kind = style(random);  // noise, a solid run, or a blank row
                for (int x = 0; x < width; ++x) {
                    // Any colour with bit 0 set prints: the page has one ink.
                    const int c = kind == 0 ? colour(random) : kind == 1 && x % 23 < 15 ? 9 : 0;
                    pixels[std::size_t(y) * width + x] = static_cast<std::uint8_t>(c);
                    if (c & 1) expected.emplace(x, y);
                }
            }
            const std::uint32_t onePassBudget = hostif::device::minimumBytes +
                                                profile.columnBufferBytes() +
                                                profile.planes * profile.passBytes();
            for (std::uint32_t budget : {std::uint32_t{1} << 24, onePassBudget}) {
                const auto stream = print(profile, width, height, pixels, budget);
                const auto printed = testing_support::readGraphics(stream, 1, rowsPerUnit, false);
                ASSERT_EQ(printed.error, "");
                std::set<std::pair<int, int>> all;
                for (const auto& [x, y, plane] : printed.dots) all.emplace(x, y);
                EXPECT_TRUE(all == expected)
                    << all.size() << " dots, " << expected.size() << " expected; budget " << budget;

                std::map<int, std::vector<int>> parities;  // top row -> each pass's column parity
                for (const auto& command : printed.commands) {
                    ASSERT_FALSE(command.dots.empty()) << "a blank pass was sent";
                    const int parity = command.dots.begin()->first % 2;
                    for (const auto& [x, y] : command.dots) {
                        ASSERT_EQ(x % 2, parity) << "one pass holds columns " << x << " and "
                                                 << command.dots.begin()->first;
                    }
                    parities[command.top].push_back(parity);
                }
                for (const auto& [top, passes] : parities) {
                    const bool evenThenOdd =
                        passes.size() == 1 || (passes.size() == 2 && passes[0] < passes[1]);
                    EXPECT_TRUE(evenThenOdd) << "line " << top << ": " << passes.size();
                }
            }
        }
    }
}

// A line whose dots all lie in even columns, or all in odd ones, sends one pass.
TEST(TwoPass, ALineWithDotsInOneHalfOfTheColumnsSendsOnePass) {
    const host::Profile profile = bundled("lq-360-2pass");
    const int width = 40, height = 48;
    std::vector<std::uint8_t> pixels(std::size_t(width) * height, 0);
    for (int x = 0; x < width; x += 2) {
        pixels[std::size_t(3) * width + x] = 1;       // first line: even columns
        pixels[std::size_t(30) * width + x + 1] = 1;  // second line: odd columns
    }
    const auto printed =
        testing_support::readGraphics(print(profile, width, height, pixels), 1, 1, false);
    ASSERT_EQ(printed.error, "");
    ASSERT_EQ(printed.commands.size(), 2u);
    EXPECT_EQ(printed.commands[0].top, 0);
    EXPECT_EQ(printed.commands[0].dots.begin()->first, 0);
    EXPECT_EQ(printed.commands[1].top, 24);
    EXPECT_EQ(printed.commands[1].dots.begin()->first, 1);
}

}  // namespace
