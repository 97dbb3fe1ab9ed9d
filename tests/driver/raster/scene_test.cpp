// Random scenes of every drawing operation, drawn strip by strip through the real host and
// compared dot for dot with the model: clipping at the strip and row edges, colours over
// several planes, and patterns of any size all at once.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/support/harness/dot_model.hpp"
#include "tests/support/harness/raster_host.hpp"

namespace {

using testing_support::compareStrip;
using testing_support::FillPattern;
using testing_support::ModelPage;
using testing_support::RasterHost;

// One record serves all five operations, and c and d change meaning with kind. A span (0) takes
// its length from c, a vertical line (1) from d. A rectangle (2) and a pattern (4) read them as
// width and height, and a line (3) as its other end point.
struct Command {
    int kind;
    std::uint16_t a, b, c, d, colour;
    std::size_t pattern;
};

TEST(RasterScene, RandomScenesMatchTheDotModelInEveryStrip) {
    std::mt19937 random(2024);
    // Yields 0 to below - 1, so below must be at least 1. The fixed seed lets a failing scene be
    // run again.
    auto pick = [&](std::uint32_t below) { return static_cast<std::uint16_t>(random() % below); };
    for (int scene = 0; scene < 60; ++scene) {
        // Pages stay small, 8 to 48 dots wide and 1 to 45 rows tall, so that random shapes often
        // meet a strip or row edge.
        const std::uint16_t rowBytes = 1 + pick(6);
        const std::uint16_t rowsPerStrip = 1 + pick(9);
        const std::uint16_t strips = 1 + pick(5);
        const unsigned planes = 1 + pick(4);
        const std::uint16_t dots = rowBytes * 8;
        const std::uint16_t rows = rowsPerStrip * strips;

        std::vector<FillPattern> patterns;
        for (int i = 0; i < 3; ++i) {
            const auto width = static_cast<std::uint16_t>(1 + pick(20));
            const auto height = static_cast<std::uint16_t>(1 + pick(4));
            // The start values may lie outside the pattern: with 3 rows the third argument runs
            // from 0 to 4.
            FillPattern p(width, height, pick(height + 2), pick(width + 2));
            for (auto& byte : p.bits) byte = static_cast<std::uint8_t>(random());
            patterns.push_back(p);
        }
        // Coordinates reach a little past the page on every side they can.
        auto x = [&] { return pick(dots + 6); };
        auto y = [&] { return pick(rows + 6); };
        std::vector<Command> commands;
        for (int i = 0; i < 25; ++i) {
            const int kind = pick(5);
            // Sizes may be 0, and a height may exceed the strip by up to 2 rows. Colours run to 15
            // even when the scene has fewer than four planes.
            Command command{kind,     x(),    y(), pick(dots + 4), pick(rowsPerStrip + 3),
                            pick(16), pick(3)};
            if (kind == 3) command.c = x(), command.d = y();  // a line's second end
            commands.push_back(command);
        }

        SCOPED_TRACE(testing::Message()
                     << "scene " << scene << ": " << rowBytes << " bytes, " << strips
                     << " strips of " << rowsPerStrip << ", " << planes << " planes");
        // On an all-zero background a dot cleared by mistake would go unnoticed; a random byte,
        // given to both sides, can reveal it.
        const std::uint8_t background = static_cast<std::uint8_t>(random());
        ModelPage model(rowBytes, rowsPerStrip, strips, planes);
        model.fill(background);
        for (const Command& k : commands) {
            switch (k.kind) {
                case 0:
                    model.hspan(k.a, k.b, k.c, k.colour);
                    break;
                case 1:
                    model.vline(k.a, k.b, k.d, k.colour);
                    break;
                case 2:
                    model.rect(k.a, k.b, k.c, k.d, k.colour);
                    break;
                case 3:
                    model.line(k.a, k.b, k.c, k.d, k.colour);
                    break;
                default:
                    model.pattern(k.a, k.b, k.c, k.d, patterns[k.pattern], k.colour);
                    break;
            }
        }

        RasterHost raster(rowBytes, rowsPerStrip, planes);
        std::vector<platform::Addr> placed;
        // Keeps the order of patterns, so k.pattern selects the same pattern for model and module.
        for (const FillPattern& p : patterns) placed.push_back(raster.place(p));
        for (std::uint16_t strip = 0; strip < strips; ++strip) {
            raster.setStrip(strip);
            // The same buffers serve strip after strip, so the previous strip's dots must be
            // overwritten first.
            raster.fillPlanes(background);
            // The model drew the whole page once; here the full command list is replayed for each
            // strip, and clipping must leave only that strip's part.
            for (const Command& k : commands) {
                switch (k.kind) {
                    case 0:
                        raster.drawHSpan(k.a, k.b, k.c, k.colour);
                        break;
                    case 1:
                        raster.drawVLine(k.a, k.b, k.d, k.colour);
                        break;
                    case 2:
                        raster.drawRect(k.a, k.b, k.c, k.d, k.colour);
                        break;
                    case 3:
                        raster.drawLine(k.a, k.b, k.c, k.d, k.colour);
                        break;
                    default:
                        raster.drawPattern(k.a, k.b, k.c, k.d, placed[k.pattern], k.colour);
                        break;
                }
            }
            // An empty string means no difference. The assertion ends the test at the first strip
            // that differs, with the trace naming its scene.
            ASSERT_EQ(compareStrip(model, raster, strip), "");
        }
    }
}

}  // namespace
