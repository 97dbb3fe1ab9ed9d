// The PPDs offer the paper their carriage holds: no wide paper on the 8 in printers; the
// wide-carriage PPDs offer it, pick the wide profiles, and print a raster across 13.6 in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <span>
#include <sstream>
#include <string>

#include "host/cups/ppd_profiles.hpp"
#include "tests/cups/filter_runner.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/escp_graphics_reader.hpp"
#include "tests/support/raster_fixtures.hpp"

namespace {

using testing_support::builtPpd;

// The PageSize choices of a PPD (a name of the build's, or a path), and the first line that
// starts with `start`.
std::set<std::string> pageSizes(const std::string& ppd) {
    // A leading slash marks a path, which the test of freshly generated PPDs needs; other names
    // are looked up in the build's folder.
    std::istringstream lines(testing_support::readFile(ppd.starts_with("/") ? ppd : builtPpd(ppd)));
    std::set<std::string> sizes;
    for (std::string line; std::getline(lines, line);) {
        // The prefix is 10 characters long and the name ends at the slash: in "*PageSize A4/..."
        // the slash is at 12, so substr(10, 2) gives A4.
        if (line.starts_with("*PageSize ")) sizes.insert(line.substr(10, line.find('/') - 10));
    }
    return sizes;
}

std::string lineOf(const std::string& ppd, const std::string& start) {
    std::istringstream lines(testing_support::readFile(builtPpd(ppd)));
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(start)) return line;
    }
    // With no such line the result is empty, so a comparison with an expected line fails and shows
    // the gap.
    return {};
}

TEST(PpdMedia, EachCarriageOffersThePaperItHolds) {
    const std::set<std::string> narrow = {"Letter", "A4", "Label3.5x1.5in"};
    const std::set<std::string> wide = {"Letter", "FanfoldA4Wide", "FanFoldUS", "A4",
                                        "Label3.5x1.5in"};
    std::set<std::string> seen;
    // Walks the folder instead of a fixed list, so a PPD added to the build is checked too. Its
    // name must carry -wide if it offers wide paper, as that alone picks the expected set.
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(builtPpd("pinprint-24pin.ppd")).parent_path())) {
        const std::string name = entry.path().filename();
        if (!name.ends_with(".ppd")) continue;
        seen.insert(name);
        const bool isWide = name.find("-wide") != std::string::npos;
        EXPECT_EQ(pageSizes(name), isWide ? wide : narrow) << name;
    }
    // Guards the loop above: a folder that lacks these PPDs would otherwise pass with little or
    // nothing compared.
    EXPECT_TRUE(seen.contains("pinprint-24pin.ppd") && seen.contains("pinprint-9pin-wide.ppd") &&
                seen.contains("pinprint-24pin-wide.ppd"));
    // Wide paper prints across the wide line from its left edge, a page up to its foot but
    // for the rows below the last whole pass.
    EXPECT_EQ(lineOf("pinprint-24pin-wide.ppd", "*ImageableArea FanFoldUS/"),
              "*ImageableArea FanFoldUS/US Wide Fanfold 14.875 x 11 in: \"0 4.8 979.2 792\"");
    // The areas are in points, 72 to the inch. The 979.2 above is the 13.6 in line, narrower than
    // its 14.875 in paper, while 864 here is the full 12 in of the paper.
    EXPECT_EQ(lineOf("pinprint-9pin-wide.ppd", "*ImageableArea FanfoldA4Wide/"),
              "*ImageableArea FanfoldA4Wide/A4 Wide Fanfold 12 x 11.69 in: \"0 2 864 842\"");
}

// A carriage holds paper up to 2 in wider than its line: 12 in paper on a 10 in line, and
// not on a line one dot shorter.
TEST(PpdMedia, ACarriageHoldsPaperUpTo2InWiderThanItsLine) {
    const std::string folder = testing_support::scratchDirectory("ppd-media");
    // At 180 dots per inch 1800 dots are exactly 10 in, and 2 in more just reaches the 12 in
    // paper. 1799 dots are about 9.994 in, which falls short of it.
    for (const int width : {1800, 1799}) {
        SCOPED_TRACE(width);
        const std::string profiles = folder + "/profiles-" + std::to_string(width);
        std::filesystem::create_directories(profiles);
        // Each width gets a folder with this single profile, so the generated PPD depends on no
        // other carriage.
        testing_support::writeFile(profiles + "/lq-10in.toml",
                                   "name = \"10 in\"\nresolution = [180, 180]\nwidth = " +
                                       std::to_string(width) + "\npins = 24\n");
        const std::string out = folder + "/ppd-" + std::to_string(width);
        ASSERT_EQ(
            std::system(("python3 " + std::string(PINPRINT_SOURCE_DIR) +
                         "/scripts/make_ppds.py --profiles " + profiles + " --version 0 -o " + out)
                            .c_str()),
            0);
        const auto sizes = pageSizes(out + "/pinprint-24pin-wide.ppd");
        EXPECT_EQ(sizes.contains("FanfoldA4Wide"), width == 1800);
        // At 14.875 in this paper is too wide for both lines, while Letter fits both.
        EXPECT_FALSE(sizes.contains("FanFoldUS"));
        EXPECT_TRUE(sizes.contains("Letter"));
    }
}

// Both resolutions of each wide PPD are tried, as the profile is looked up by the raster's
// resolution.
TEST(PpdMedia, TheWidePpdsPickTheWideProfiles) {
    const struct {
        const char* ppd;
        std::uint32_t dpi[2];
        const char* stem;
    } cases[] = {
        {"pinprint-9pin-wide", {120, 72}, "fx-120-wide"},
        {"pinprint-9pin-wide", {240, 72}, "fx-240-wide"},
        {"pinprint-24pin-wide", {180, 180}, "lq-180-wide"},
        {"pinprint-24pin-wide", {360, 180}, "lq-360-2pass-wide"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ppd);
        std::string error;
        const auto profiles =
            host::PpdProfiles::read(builtPpd(std::string(c.ppd) + ".ppd"), &error);
        ASSERT_TRUE(profiles) << error;
        host::RasterFormat format;
        format.resolution[0] = c.dpi[0];
        format.resolution[1] = c.dpi[1];
        // If no profile is found, value_or puts the error text in its place, so the failed
        // comparison prints the reason.
        EXPECT_EQ(profiles->forRaster(format, &error).value_or(error), c.stem);
    }
}

// 2448 dots at 180 per inch make the 13.6 in line. The test decodes the printer stream back into
// dots to see how far right the ink reaches.
TEST(PpdMedia, AWideQueuePrintsARasterAcrossTheWholeLine) {
    testing_support::RasterPageDrawing drawing;
    drawing.width = 2448;
    drawing.height = 24;
    // Draws slanted strokes that repeat every 97 columns, and inks the last column, 2447, in every
    // row, so that a line cut short loses a mark that can be looked for.
    drawing.ink = [](unsigned x, unsigned y) {
        return x % 97 == y || x == 2447 ? testing_support::Ink::black : testing_support::Ink::none;
    };
    const std::string input = testing_support::scratchDirectory("wide-raster") + "/wide.ras";
    testing_support::writeRaster(input, CUPS_RASTER_WRITE, {drawing});
    const auto run = testing_support::runFilter(
        testing_support::FilterCall{"rastertopinprint", "pinprint-24pin-wide.ppd", input, "", {}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("dots wide"), std::string::npos) << "not cropped: " << run.err;
    const auto printed = testing_support::readGraphics(
        std::span(reinterpret_cast<const std::uint8_t*>(run.out.data()), run.out.size()), 1, 1,
        false);
    // Starts below any column, so a stream without dots fails the check instead of passing as
    // column 0.
    int right = -1;
    for (const auto& [x, y, plane] : printed.dots) right = std::max(right, x);
    EXPECT_EQ(right, 2447);
}

}  // namespace
