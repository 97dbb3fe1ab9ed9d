// Greys through a real CUPS and Ghostscript: a four-colour queue prints a PDF's greys as
// dark as the mono queue does, though Ghostscript renders RGB greys in all four inks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/cups/private_cupsd.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/escp_graphics_reader.hpp"

namespace {

using testing_support::PrivateCupsd;

// A 3.5 x 1.5 in label (one of the PPDs' page sizes, so that nothing is scaled): a top row
// of RGB greys, 30 pt squares 33 pt apart from x = 18 pt, y = 60 pt; below them the same
// 50 % grey as DeviceGray, CMYK 50 % of every ink, and RGB.
constexpr int kRampGreys[] = {0, 40, 80, 120, 160, 200, 240};

std::string greysPostScript() {
    std::string ps = "%!PS\n<< /PageSize [252 108] >> setpagedevice\n";
    for (int i = 0; i < 7; ++i) {
        const double grey = kRampGreys[i] / 255.0;
        ps += std::to_string(grey) + " dup dup setrgbcolor " + std::to_string(18 + 33 * i) +
              " 60 30 30 rectfill\n";
    }
    ps += "0.5 setgray 18 12 30 30 rectfill\n";
    ps += "0.5 0.5 0.5 0.5 setcmykcolor 51 12 30 30 rectfill\n";
    ps += "0.5 0.5 0.5 setrgbcolor 84 12 30 30 rectfill\nshowpage\n";
    return ps;
}

struct Patch {
    double inked;     // the share of its dots with ink of any colour
    double coloured;  // the share with cyan, magenta or yellow
};

// The patches of a 180 x 180 dpi stream, each measured 6 dots inside its edges; the ramp
// first, then the three 50 % patches.
std::vector<Patch> measure(const std::string& stream, bool colour) {
    const auto printed = testing_support::readGraphics(
        std::span(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()), 1, 1,
        colour);
    EXPECT_EQ(printed.error, "");
    std::set<std::pair<int, int>> inked, coloured;
    for (const auto& [x, y, plane] : printed.dots) {
        inked.emplace(x, y);
        if (colour && plane != 3) coloured.emplace(x, y);
    }
    std::vector<std::pair<int, int>> corners;  // points from the page's top left
    for (int i = 0; i < 7; ++i) corners.emplace_back(18 + 33 * i, 108 - 90);
    for (int i = 0; i < 3; ++i) corners.emplace_back(18 + 33 * i, 108 - 42);
    std::vector<Patch> patches;
    for (const auto& [left, top] : corners) {
        const int x0 = left * 5 / 2 + 6, x1 = (left + 30) * 5 / 2 - 6;
        const int y0 = top * 5 / 2 + 6, y1 = (top + 30) * 5 / 2 - 6;
        int ink = 0, colours = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                ink += inked.count({x, y}) != 0;
                colours += coloured.count({x, y}) != 0;
            }
        }
        const double area = (x1 - x0) * (y1 - y0);
        patches.push_back({ink / area, colours / area});
    }
    return patches;
}

TEST(CupsColourGreys, TheColourQueuePrintsGreysAsTheMonoQueueDoes) {
    const std::string folder = testing_support::scratchDirectory("colour-greys");
    std::string error;
    const auto server = PrivateCupsd::start(folder + "/server", &error);
    ASSERT_TRUE(server) << error;
    testing_support::writeFile(folder + "/greys.ps", greysPostScript());
    const std::string pdf = folder + "/greys.pdf";
    ASSERT_EQ(std::system(("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -o " + pdf + " " +
                           folder + "/greys.ps >/dev/null 2>&1")
                              .c_str()),
              0);

    auto printOn = [&](const std::string& queue, const std::string& ppd,
                       const std::string& colourModel) {
        const std::string device = folder + "/" + queue + ".prn";
        std::string output;
        EXPECT_TRUE(
            server->addQueue(queue, std::string(PINPRINT_BINARY_DIR) + "/share/ppd/pinprint/" + ppd,
                             device, &output))
            << output;
        const int job = server->print(
            queue, pdf, "-o PageSize=Label3.5x1.5in -o ColorModel=" + colourModel, &output);
        EXPECT_NE(job, 0) << output;
        EXPECT_TRUE(job != 0 && server->waitForJob(job, std::chrono::seconds(120)))
            << server->errorLog();
        return testing_support::readFile(device);
    };
    const std::vector<Patch> mono = measure(printOn("mono", "pinprint-24pin.ppd", "Gray"), false);
    const std::vector<Patch> colour =
        measure(printOn("colour", "pinprint-24pin-colour.ppd", "CMYK"), true);
    ASSERT_EQ(mono.size(), colour.size());

    for (std::size_t i = 0; i < mono.size(); ++i) {
        SCOPED_TRACE("patch " + std::to_string(i));
        if (i == 8) {
            // CMYK 50 % of every ink: a quarter of the paper is left, as in pinprint print.
            EXPECT_NEAR(colour[i].inked, 0.75, 0.05);
            continue;
        }
        const double dark = i < 7 ? 1.0 - kRampGreys[i] / 255.0 : 0.5;
        EXPECT_NEAR(mono[i].inked, dark, 0.02) << "the mono queue prints the grey";
        EXPECT_NEAR(colour[i].inked, mono[i].inked, 0.05);
        EXPECT_LT(colour[i].coloured, 0.03) << "a grey prints in black";
    }
}

}  // namespace
