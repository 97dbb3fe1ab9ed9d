// Two-pass pages come back from the previewer as the picture they were printed from: the
// even columns of each line, then CR and the odd ones, land on one page, dot for dot.
#include <gtest/gtest.h>

#include <random>

#include "host/job/page_job.hpp"
#include "host/profile/profile.hpp"
#include "host/raster/raster_page.hpp"
#include "tests/preview/stream_bytes.hpp"
#include "tests/support/memory_rows.hpp"
#include "tests/support/module_host.hpp"

namespace {

using testing_support::MemoryRows;

// For each profile, a bitmap goes through PageJob into the host's sink, and those bytes are
// rendered on the grid the profile itself describes. One source pixel is then one grid dot, so the
// comparison needs no scaling.
TEST(TwoPassRoundTrip, BothPassesLandOnOnePageAsTheSourceBitmap) {
    constexpr std::uint32_t kWidth = 301, kHeight = 70;
    // The fixed seed repeats the same noise on every run. The generator outlives the loop, so the
    // second profile gets different noise from the first.
    std::mt19937 random(5);
    for (const char* stem : {"fx-240", "lq-360-2pass"}) {
        SCOPED_TRACE(stem);
        host::ProfileError profileError;
        const auto profile = host::loadProfileValue(stem, &profileError);
        ASSERT_TRUE(profile) << profileError.message;
        // Solid runs (every column inked, the case a one-pass mode cannot print) and noise.
        std::vector<std::uint8_t> pixels(kWidth * kHeight);
        for (std::uint32_t i = 0; i < pixels.size(); ++i) {
            const std::uint32_t x = i % kWidth, y = i / kWidth;
            // Every third row is noise; the others carry blocks 40 dots wide and 10 rows high. On
            // row 1, x 0-39 is blank (0 + 0) and x 40-79 is solid (1 + 0).
            pixels[i] = y % 3 == 0 ? random() % 2 : (x / 40 + y / 10) % 2;
        }

        testing_support::ModuleHost mh(testing_support::Load::fromLibrary, host::HostOptions{});
        host::RasterCanvas canvas(mh.host, *profile);
        MemoryRows rows(kWidth, pixels);
        host::RasterPage page(canvas, rows, kWidth, kHeight);
        host::PageJob job(mh.host, *profile, {});
        ASSERT_EQ(job.print(page).kind, host::JobOutcome::Kind::done);

        std::string error;
        const auto grid = preview::readProfileGrid(profile->path, &error);
        ASSERT_TRUE(grid) << error;
        preview::RenderOptions options;
        options.grid = grid->grid;
        const auto stream = mh.sink.bytes();
        const auto rendering =
            preview_test::render(preview_test::Bytes(stream.begin(), stream.end()), options);
        EXPECT_EQ(rendering.warnings, std::vector<std::string>{});
        ASSERT_EQ(rendering.pages.size(), 1u);
        const preview::PagePicture& picture = rendering.pages[0];
        std::string firstWrong;
        // Going to the larger of the two sizes catches ink outside the bitmap as "extra". The
        // first wrong dot ends both loops, so a failure prints one position.
        for (std::uint32_t y = 0; y < std::max(picture.height(), kHeight) && firstWrong.empty();
             ++y) {
            for (std::uint32_t x = 0; x < std::max(picture.width(), kWidth); ++x) {
                // The bounds tests must come first: they keep the index inside pixels.
                const bool want = x < kWidth && y < kHeight && pixels[y * kWidth + x] != 0;
                if (picture.dot(preview::Plane::Black, x, y) != want) {
                    firstWrong = "dot (" + std::to_string(x) + "," + std::to_string(y) + ") is " +
                                 (want ? "missing" : "extra");
                    break;
                }
            }
        }
        EXPECT_EQ(firstWrong, "");
    }
}

}  // namespace
