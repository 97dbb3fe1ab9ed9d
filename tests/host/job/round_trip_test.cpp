// Print, read the stream back, compare dots: random draw scripts through the real module
// and every bundled kind of printer must print exactly the dots a plain per-dot reading of
// the script gives, in every plane, whatever the memory budget.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <tuple>

#include "host/draw/draw_page.hpp"
#include "host/draw/draw_script.hpp"
#include "host/job/page_job.hpp"
#include "host/profile/profile.hpp"
#include "interface/host_interface.hpp"
#include "tests/support/escp_graphics_reader.hpp"
#include "tests/support/module_host.hpp"

namespace {

using Dots = std::set<std::tuple<int, int, int>>;

// The script's meaning, dot by dot: opaque colours over `planes` planes, clipped to the
// drawing area; lines walk from their first end point, the last one excluded.
class DotModel {
  public:
    // One byte per dot, plane after plane, each plane row by row; every dot starts blank.
    DotModel(int width, int rows, int planes)
        : width_(width), rows_(rows), planes_(planes), dots_(width * rows * planes, 0) {}

    // Dots outside the area are dropped here, so the commands can run over an edge without checks
    // of their own. Every plane is written, zeros included, which is what makes colours opaque:
    // over four planes colour 5 sets planes 0 and 2 and clears 1 and 3. With one plane only bit 0
    // counts, so colour 2 erases.
    void paint(int x, int y, int colour) {
        if (x < 0 || y < 0 || x >= width_ || y >= rows_) return;
        for (int p = 0; p < planes_; ++p) dots_[(p * rows_ + y) * width_ + x] = colour >> p & 1;
    }
    void apply(const host::DrawCommand& c) {
        using Kind = host::DrawCommand::Kind;
        switch (c.kind) {
            case Kind::hspan:
                for (int i = 0; i < c.length; ++i) paint(c.x + i, c.y, c.colour);
                break;
            case Kind::vline:
                for (int i = 0; i < c.length; ++i) paint(c.x, c.y + i, c.colour);
                break;
            case Kind::rect:
                for (int j = 0; j < c.height; ++j)
                    for (int i = 0; i < c.width; ++i) paint(c.x + i, c.y + j, c.colour);
                break;
            case Kind::line:
                line(c.x, c.y, c.endX, c.endY, c.colour);
                break;
            // Set pattern bits paint and clear bits leave what lies beneath. The pattern repeats
            // both ways, beginning at startBit and startRow; its rows are padded to whole bytes,
            // with the leftmost dot in the top bit. With width 10 and startBit 7, i = 5 gives
            // column 12 % 10 = 2, which is mask 0x20 of the row's first byte.
            case Kind::fill: {
                const host::Pattern& p = *c.pattern;
                const int stride = (p.width + 7) / 8;
                for (int j = 0; j < c.height; ++j) {
                    for (int i = 0; i < c.width; ++i) {
                        const int column = (c.startBit + i) % p.width;
                        const int row = (c.startRow + j) % p.height;
                        if (p.bits[row * stride + column / 8] & (0x80 >> column % 8)) {
                            paint(c.x + i, c.y + j, c.colour);
                        }
                    }
                }
                break;
            }
        }
    }
    // Gives the inked dots as (x, y, plane), the same form the graphics reader returns, so the two
    // sets compare directly.
    Dots printed() const {
        Dots set;
        for (int p = 0; p < planes_; ++p)
            for (int y = 0; y < rows_; ++y)
                for (int x = 0; x < width_; ++x)
                    if (dots_[(p * rows_ + y) * width_ + x])
                        set.emplace(x, y, planes_ == 1 ? 0 : p);
        return set;
    }

  private:
    // An integer error term decides when to step along the shorter axis, and a tie (err 0) steps
    // at once. From 0,0 to 4,2 it paints 0,0, 1,1, 2,1 and 3,2. The loop runs dx times, which
    // leaves out the end point, so a line of no length paints nothing.
    void line(int x0, int y0, int x1, int y1, int colour) {
        int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
        const int sx = (x1 > x0) - (x1 < x0), sy = (y1 > y0) - (y1 < y0);
        const bool steep = dy > dx;
        // From here dx is the longer extent and dy the shorter, whichever axis they came from;
        // steep has to be worked out before the swap.
        if (steep) std::swap(dx, dy);
        int err = 2 * dy - dx, x = x0, y = y0;
        for (int i = 0; i < dx; ++i) {
            paint(x, y, colour);
            while (err >= 0) {
                steep ? x += sx : y += sy;
                err -= 2 * dx;
            }
            steep ? y += sy : x += sx;
            err += 2 * dy;
        }
    }

    int width_, rows_, planes_;
    std::vector<std::uint8_t> dots_;
};

std::string randomScript(std::mt19937& random, int width, int height) {
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::ostringstream script;
    script << "page " << width << " " << height << "\n";
    const int patternWidth = pick(1, 20), patternHeight = pick(1, 5);
    script << "pattern p " << patternWidth << " " << patternHeight << " ";
    // Starting at 16 keeps every byte at two hex digits. The bits that pad a row may be set too,
    // and the model never reads them.
    for (int i = 0; i < (patternWidth + 7) / 8 * patternHeight; ++i)
        script << std::hex << pick(16, 255) << " ";
    // std::hex stays in force on the stream, so without this the numbers of all later commands
    // would come out in hex.
    script << std::dec << "\n";
    for (int n = 0; n < 30; ++n) {
        // Positions may lie up to 20 dots right of the page and 30 rows below it, so clipping is
        // exercised. Colours reach 15, enough for four planes.
        const int x = pick(0, width + 20), y = pick(0, height + 30), colour = pick(0, 15);
        switch (pick(0, 4)) {
            case 0:
                script << "hspan " << x << " " << y << " " << pick(0, width) << " " << colour;
                break;
            case 1:
                script << "vline " << x << " " << y << " " << pick(0, height) << " " << colour;
                break;
            case 2:
                script << "rect " << x << " " << y << " " << pick(0, 60) << " " << pick(0, 60)
                       << " " << colour;
                break;
            case 3:
                script << "line " << x << " " << y << " " << pick(0, width + 20) << " "
                       << pick(0, height + 30) << " " << colour;
                break;
            default:
                // The phase is written row first, then column, each within the pattern's size.
                script << "fill " << x << " " << y << " " << pick(1, 90) << " " << pick(1, 70)
                       << " " << colour << " p " << pick(0, patternHeight - 1) << " "
                       << pick(0, patternWidth - 1);
        }
        script << "\n";
    }
    return script.str();
}

struct Printer {
    const char* stem;
    int rowsNumerator, rowsDenominator;  // raster rows per ESC J unit
};

TEST(RoundTrip, EveryDotOfRandomScriptsOnEveryKindOfPrinter) {
    // With 1, 3 it takes three feed units to move one raster row, so a feed of 24 units is 8 rows.
    const Printer printers[] = {{"lq-180", 1, 1}, {"lq-180-colour", 1, 1}, {"lq-360", 1, 1},
                                {"fx-60", 1, 3},  {"fx-120", 1, 3},        {"fx-120-colour", 1, 3}};
    // The fixed seed repeats the same scripts on each run. All printers draw from this one
    // generator, so adding a printer or another random pick changes every script after it.
    std::mt19937 random(2026);
    for (const Printer& printer : printers) {
        host::ProfileError profileError;
        const auto profile = host::loadProfileValue(printer.stem, &profileError);
        ASSERT_TRUE(profile) << profileError.message;
        for (int round = 0; round < 4; ++round) {
            const int width = std::uniform_int_distribution<int>(1, 300)(random);
            const int height = std::uniform_int_distribution<int>(1, 150)(random);
            const std::string text = randomScript(random, width, height);
            std::string error;
            const auto script = host::parseDrawScript(
                "random.draw", text, {profile->width, profile->pins, profile->height}, &error);
            ASSERT_TRUE(script) << error << "\n" << text;

            // The area is the page rounded up to whole bytes across and whole passes down: 13 x 30
            // on 24 pins becomes 16 x 48. The model clips there and not at the stated page size,
            // so dots in the rounded margin are expected in print.
            const int areaWidth = (width + 7) / 8 * 8;
            const int areaRows = (height + profile->pins - 1) / profile->pins * profile->pins;
            DotModel model(areaWidth, areaRows, profile->planes);
            // Script order matters, since later commands paint over earlier ones. The result
            // serves as the reference for both budgets.
            for (const host::DrawCommand& command : script->commands) model.apply(command);

            // A roomy budget, and one that holds a single pass per strip.
            const std::uint32_t tight = hostif::device::minimumBytes +
                                        profile->columnBufferBytes() +
                                        profile->planes * ((width + 7) / 8) * profile->pins;
            for (std::uint32_t budget : {std::uint32_t{1} << 24, tight}) {
                // A new host for each budget gives each run its own memory limit and an empty
                // sink, so the stream read back holds this job alone.
                testing_support::ModuleHost mh(testing_support::Load::fromLibrary,
                                               host::HostOptions{budget});
                host::DrawPage page(mh.host, *script, profile->pins);
                host::PageJob job(mh.host, *profile, {});
                host::PageSource* pages[] = {&page};
                const host::JobOutcome outcome = job.print(pages);
                ASSERT_EQ(outcome.kind, host::JobOutcome::Kind::done) << outcome.message;
                const auto printed =
                    testing_support::readGraphics(mh.sink.bytes(), printer.rowsNumerator,
                                                  printer.rowsDenominator, profile->colour);
                // This comes before the dots are compared, because a stream the reader could not
                // follow would make their difference meaningless.
                ASSERT_EQ(printed.error, "") << printer.stem;
                EXPECT_EQ(printed.pages, 1);
                // Comparing inside EXPECT_TRUE keeps the sets themselves out of the failure
                // message, which gives the two counts and the script needed to repeat the case.
                EXPECT_TRUE(printed.dots == model.printed())
                    << printer.stem << " budget " << budget << ": " << printed.dots.size()
                    << " dots printed, " << model.printed().size() << " drawn\n"
                    << text;
            }
        }
    }
}

}  // namespace
