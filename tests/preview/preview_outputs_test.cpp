// What a preview may write: names up to the longest a folder allows, pictures and previews
// within their byte limits (at the limit itself, and one byte beyond), and all of a
// preview's pictures or none of them.
#include <gtest/gtest.h>

#include <filesystem>

#include "preview/preview.hpp"
#include "preview/staged_file.hpp"
#include "tests/preview/stream_bytes.hpp"
#include "tests/support/cli_runner.hpp"

namespace {

using namespace preview_test;
using testing_support::readFile;
using testing_support::runPinprint;
using testing_support::scratchDirectory;
using testing_support::writeFile;

namespace fs = std::filesystem;

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PreviewOutputs, ANameOfTheLongestLengthIsWrittenAndNothingBesideIt) {
    const std::string dir = scratchDirectory("preview-long-name");
    writeFile(dir + "/in.prn", "\x1b@x\x0c");                     // ESC @, a letter, a form feed
    const std::string name = std::string(255 - 4, 'n') + ".png";  // NAME_MAX
    const auto run = runPinprint("preview " + dir + "/in.prn -o " + dir + "/" + name);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"in.prn", name}));
}

TEST(PreviewOutputs, APictureLargerThanAPictureMayBeIsRefusedBeforeItIsMade) {
    const std::string dir = scratchDirectory("preview-huge-ppm");
    writeFile(dir + "/in.prn", "\x1b@x\x0c");  // ESC @, a letter, a form feed
    // 28,800 x 9,000 dots are within the dots a page may hold, but 777.6 MB as PPM.
    const auto run = runPinprint("preview " + dir + "/in.prn -o " + dir +
                                 "/out.ppm --resolution 3600,3600 --pins 24 --page-length 9000");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "pinprint: " + dir +
                           "/out.ppm: page 1's picture holds 777600000 bytes, more than the "
                           "268435456 a picture may\n");
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"in.prn"}));
}

// Two pages of one dot each; the limits are set to their pictures' sizes and a byte less.
TEST(PreviewOutputs, PicturesAndPreviewsAreBoundAtTheirLimits) {
    const std::string dir = scratchDirectory("preview-byte-limits");
    const Bytes stream =
        topDot() + bytes({0x0C}) + bytes({0x1B, 'J', 100}) + topDot() + bytes({0x0C});
    writeFile(dir + "/in.prn", std::string(stream.begin(), stream.end()));
    preview::PreviewRequest request;
    request.input = dir + "/in.prn";
    request.output = dir + "/out.ppm";
    const preview::PreviewOutcome sized = preview::previewFile(request);
    ASSERT_EQ(sized.error, "");
    ASSERT_EQ(sized.written.size(), 2u);
    const std::uint64_t first = fs::file_size(sized.written[0]);
    const std::uint64_t second = fs::file_size(sized.written[1]);
    for (const std::string& path : sized.written) fs::remove(path);

    struct Case {
        const char* name;
        std::uint64_t pictureLimit;
        std::uint64_t previewLimit;
        bool written;
    };
    const Case cases[] = {
        {"each picture at the picture limit", std::max(first, second), first + second, true},
        {"a picture a byte beyond it", std::max(first, second) - 1, first + second, false},
        {"a preview a byte beyond its limit", first + second, first + second - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        request.pictureBytesLimit = c.pictureLimit;
        request.previewBytesLimit = c.previewLimit;
        const preview::PreviewOutcome outcome = preview::previewFile(request);
        EXPECT_EQ(outcome.error.empty(), c.written) << outcome.error;
        EXPECT_EQ(filesIn(dir).size(), c.written ? 3u : 1u) << "all pictures or none";
        for (const std::string& path : outcome.written) fs::remove(path);
    }
}

// The second of two staged files cannot be put in place (its temporary went): the first,
// already in place, is taken away again, so that no picture of the job is left.
TEST(PreviewOutputs, AFailureWhileRenamingLeavesNoneOfTheFiles) {
    const std::string first = scratchDirectory("staged-first");
    const std::string second = scratchDirectory("staged-second");
    std::string error;
    auto a = preview::StagedFile::create(first + "/a.png", &error);
    auto b = preview::StagedFile::create(second + "/b.png", &error);
    ASSERT_TRUE(a && b) << error;
    const std::uint8_t data[] = {1, 2, 3};
    ASSERT_TRUE(a->write(data, &error) && b->write(data, &error)) << error;
    for (const auto& entry : fs::directory_iterator(second)) fs::remove(entry.path());
    EXPECT_FALSE(preview::StagedFile::commitAll({a.get(), b.get()}, &error));
    EXPECT_NE(error.find(second + "/b.png: cannot put the output file in place"), std::string::npos)
        << error;
    EXPECT_TRUE(filesIn(first).empty());
    EXPECT_TRUE(filesIn(second).empty());
}

}  // namespace
