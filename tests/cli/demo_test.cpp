// pinprint demo: the bundled test page needs no input, prints one page with the profile's
// planes, and draws its picture beside the stream.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/cli_runner.hpp"
#include "tests/support/escp_graphics_reader.hpp"

namespace {

using testing_support::readFile;
using testing_support::runPinprintIn;
using testing_support::scratchDirectory;

TEST(DemoCommand, PrintsTheTestPageAndItsPicture) {
    const std::string dir = scratchDirectory("demo");
    for (const char* profile : {"lq-180", "fx-120-colour"}) {
        // The command is given no output path and writes to out/ under its working directory, so
        // it runs inside the scratch directory.
        const auto run = runPinprintIn(dir, "", std::string("demo --profile ") + profile);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find("out/demo.prn: "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("out/demo.png: "), std::string::npos) << run.out;
        EXPECT_GT(std::filesystem::file_size(dir + "/out/demo.png"), 1000u);
        const std::string stream = readFile(dir + "/out/demo.prn");
        // Tells the two profiles apart by their last letter: fx-120-colour ends in r, lq-180 in 0.
        // A colour profile added to the list must end in r as well, or it is checked as a
        // single-plane one.
        const bool colour = profile[std::string(profile).size() - 1] == 'r';
        const auto printed = testing_support::readGraphics(
            {reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()}, 1,
            colour ? 3 : 1, colour);
        // Stops here on a stream that cannot be read, since its dots would say nothing about the
        // planes.
        ASSERT_EQ(printed.error, "") << profile;
        EXPECT_EQ(printed.pages, 1);
        std::set<int> planes;
        for (const auto& [x, y, plane] : printed.dots) planes.insert(plane);
        // The sets must be equal, so a colour page that leaves one of its four planes without a
        // dot fails, as does a stray plane on the lq-180 page.
        const std::set<int> expected = colour ? std::set<int>{0, 1, 2, 3} : std::set<int>{0};
        EXPECT_EQ(planes, expected) << profile;
    }
}

}  // namespace
