// Tone, dithering and colour separation: the share of dots follows 1 - v/255 with every
// method, bilevel input keeps its own dots, gamma bends mid-tones only, and pure colours
// land in the right planes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "host/image/colour_separation.hpp"
#include "host/image/dither.hpp"
#include "host/image/tone_curve.hpp"
#include "interface/host_interface.hpp"

namespace {

using image::DitherMethod;
using image::HalftoneOptions;
using image::Halftoner;
using image::PixelKind;
namespace colour = hostif::colour;

constexpr DitherMethod kMethods[] = {DitherMethod::floydSteinberg, DitherMethod::ordered,
                                     DitherMethod::threshold};

// Dots of a `size` x `size` area of even lightness `value`, through a monochrome halftoner.
int dotsInFlatArea(DitherMethod method, std::uint8_t value, std::uint32_t size, double gamma = 1) {
    Halftoner halftoner({method, gamma, false}, size);
    const std::vector<std::uint8_t> row(size, value);
    std::vector<std::uint8_t> colours(size);
    int dots = 0;
    for (std::uint32_t y = 0; y < size; ++y) {
        halftoner.row(row, PixelKind::grey, colours);
        for (std::uint8_t c : colours) {
            EXPECT_TRUE(c == 0 || c == colour::mono);
            dots += c != 0;
        }
    }
    return dots;
}

TEST(Dither, ShareOfDotsFollowsTheGreyLevel) {
    for (int value : {0, 32, 64, 128, 191, 224, 255}) {
        const double expected = 1.0 - value / 255.0;
        for (DitherMethod method : {DitherMethod::floydSteinberg, DitherMethod::ordered}) {
            const double share = dotsInFlatArea(method, std::uint8_t(value), 64) / (64.0 * 64.0);
            EXPECT_NEAR(share, expected, 0.02) << "value " << value << " method " << int(method);
        }
    }
    // Threshold: 50 %, a dot for values up to 127.
    EXPECT_EQ(dotsInFlatArea(DitherMethod::threshold, 127, 8), 64);
    EXPECT_EQ(dotsInFlatArea(DitherMethod::threshold, 128, 8), 0);
}

TEST(Dither, BilevelInputKeepsItsOwnDots) {
    const std::uint32_t width = 37;
    for (DitherMethod method : kMethods) {
        Halftoner halftoner({method, 1.0, false}, width);
        std::vector<std::uint8_t> colours(width);
        for (std::uint32_t y = 0; y < 20; ++y) {
            std::vector<std::uint8_t> row(width);
            for (std::uint32_t x = 0; x < width; ++x) row[x] = ((x * 7 + y * 3) % 5 < 2) ? 0 : 255;
            halftoner.row(row, PixelKind::grey, colours);
            for (std::uint32_t x = 0; x < width; ++x) {
                ASSERT_EQ(colours[x], row[x] == 0 ? colour::mono : 0)
                    << "method " << int(method) << " at " << x << ", " << y;
            }
        }
    }
}

TEST(Dither, FloydSteinbergRunsSerpentine) {
    // Coverage 100, 0, 120: run rightward, the errors of 100 and 0 push the 120 to a dot;
    // run leftward, the 120 passes its error on to the pixels before it instead.
    const std::vector<std::uint8_t> blank(3, 0), coverage = {100, 0, 120};
    std::vector<std::uint8_t> rightward(3), untouched(3), leftward(3);
    image::Ditherer first(DitherMethod::floydSteinberg, 3);
    first.row(coverage, rightward, 1);
    EXPECT_EQ(rightward, (std::vector<std::uint8_t>{0, 0, 1}));
    image::Ditherer second(DitherMethod::floydSteinberg, 3);
    second.row(blank, untouched, 1);
    second.row(coverage, leftward, 1);
    EXPECT_EQ(leftward, (std::vector<std::uint8_t>{0, 0, 0})) << "the second row runs leftward";
}

// The dots one 8 x 8 tile of even coverage gets from the ditherer.
std::vector<std::uint8_t> tileDots(DitherMethod method, std::uint8_t coverage) {
    image::Ditherer ditherer(method, 8);
    const std::vector<std::uint8_t> row(8, coverage);
    std::vector<std::uint8_t> dots;
    for (int y = 0; y < 8; ++y) {
        std::vector<std::uint8_t> colours(8);
        ditherer.row(row, colours, 1);
        dots.insert(dots.end(), colours.begin(), colours.end());
    }
    return dots;
}

// The Bayer thresholds 4b + 2 over b = 0..63, each once: coverage c darkens exactly the
// cells whose threshold it passes, so a tile holds round(c / 4) dots (none at 0, 1 and 2,
// all 64 from 255 on), and every step of four coverage levels adds one cell to the last.
TEST(Dither, OrderedDarkensOneMoreBayerCellEveryFourLevels) {
    std::vector<std::uint8_t> before = tileDots(DitherMethod::ordered, 0);
    for (int c = 0; c <= 255; ++c) {
        SCOPED_TRACE("coverage " + std::to_string(c));
        const std::vector<std::uint8_t> dots = tileDots(DitherMethod::ordered, std::uint8_t(c));
        const int expected = c <= 2 ? 0 : std::min(64, (c - 3) / 4 + 1);
        EXPECT_EQ(std::count(dots.begin(), dots.end(), 1), expected);
        for (std::size_t i = 0; i < dots.size(); ++i) {
            EXPECT_GE(dots[i], before[i]) << "a darker tone keeps the dots of a lighter one";
        }
        before = dots;
    }
}

// Floyd-Steinberg as written out plainly, over a whole picture of error sums: 7/16 of each
// pixel's error ahead, 3/16 behind below, 5/16 below and the rest ahead below, in C++'s
// integer division, the direction changing every row.
std::vector<std::uint8_t> referenceDiffusion(const std::vector<std::uint8_t>& coverage, int width,
                                             int height) {
    std::vector<std::vector<int>> error(height + 1, std::vector<int>(width + 2, 0));
    std::vector<std::uint8_t> dots(coverage.size(), 0);
    for (int y = 0; y < height; ++y) {
        const int step = y % 2 == 0 ? 1 : -1;
        for (int i = 0; i < width; ++i) {
            const int x = step == 1 ? i : width - 1 - i;
            const int value = coverage[std::size_t(y * width + x)] + error[y][x + 1];
            const bool dot = value >= 128;
            dots[std::size_t(y * width + x)] = dot;
            const int e = value - (dot ? 255 : 0);
            const int ahead = e * 7 / 16, behindBelow = e * 3 / 16, below = e * 5 / 16;
            error[y][x + 1 + step] += ahead;
            error[y + 1][x + 1 - step] += behindBelow;
            error[y + 1][x + 1] += below;
            error[y + 1][x + 1 + step] += e - ahead - behindBelow - below;
        }
    }
    return dots;
}

TEST(Dither, FloydSteinbergCarriesEachShareOfTheErrorWhereItBelongs) {
    const int width = 23, height = 17;
    std::vector<std::uint8_t> coverage(std::size_t(width * height));
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        coverage[i] = static_cast<std::uint8_t>((i * 97 + i / 23 * 41) % 256);
    }
    const std::vector<std::uint8_t> expected = referenceDiffusion(coverage, width, height);
    image::Ditherer ditherer(DitherMethod::floydSteinberg, width);
    for (int y = 0; y < height; ++y) {
        std::vector<std::uint8_t> colours(width);
        ditherer.row(std::span(coverage).subspan(std::size_t(y * width), width), colours, 1);
        for (int x = 0; x < width; ++x) {
            EXPECT_EQ(colours[x], expected[std::size_t(y * width + x)]) << x << ", " << y;
        }
    }
}

// The ditherer passes over pure runs that no error reaches, and must still place exactly
// the dots of the plain form above.
TEST(Dither, FloydSteinbergPassesOverPureRunsExactly) {
    // Text-like rows: long runs of paper and of full ink, with greys (and their errors)
    // starting and ending anywhere, at widths around the eight pixels skipped at a time.
    std::mt19937 random(7);
    auto expectPlainDots = [](const std::vector<std::uint8_t>& coverage, int width,
                              const std::string& what) {
        const int height = static_cast<int>(coverage.size()) / width;
        const std::vector<std::uint8_t> expected = referenceDiffusion(coverage, width, height);
        image::Ditherer ditherer(DitherMethod::floydSteinberg, std::uint32_t(width));
        for (int y = 0; y < height; ++y) {
            std::vector<std::uint8_t> dots(width);
            ditherer.row(std::span(coverage).subspan(std::size_t(y) * width, width), dots, 1);
            ASSERT_EQ(dots,
                      std::vector<std::uint8_t>(expected.begin() + std::ptrdiff_t(y) * width,
                                                expected.begin() + std::ptrdiff_t(y + 1) * width))
                << what << ": width " << width << ", row " << y;
        }
    };
    for (int width : {1, 7, 8, 9, 16, 17, 61}) {
        std::vector<std::uint8_t> coverage(std::size_t(400) * width);
        for (std::size_t row = 0; row < 400; ++row) {
            for (int x = 0; x < width;) {
                const int kind = random() % 8;
                const int run =
                    std::min<int>(kind == 0 ? 1 + random() % 2 : 1 + random() % 24, width - x);
                const std::uint8_t value = kind == 1 ? 255 : 0;
                // Greys near paper and near full ink leave errors so small that some of their
                // shares round to nothing: lone carried errors amid blank pixels.
                for (int k = 0; k < run; ++k, ++x) {
                    const int grey = random() % 3 == 0 ? int(random() % 256)
                                                       : int(random() % 2 ? 1 + random() % 24
                                                                          : 231 + random() % 24);
                    coverage[row * width + x] = kind == 0 ? std::uint8_t(grey) : value;
                }
            }
        }
        expectPlainDots(coverage, width, "text-like rows");
        // One grey pixel on blank paper, at every place: its error must reach the row
        // below, where the second grey pixel then takes a dot.
        for (int at = 0; at < width; ++at) {
            std::vector<std::uint8_t> grey(std::size_t(2) * width);
            grey[at] = grey[width + at] = 100;
            expectPlainDots(grey, width, "grey at " + std::to_string(at));
        }
    }
}

// Where black prints, the coloured dots under it are left out: black covers them.
// An error too small to pass anything ahead (1/16 of it and less round to nothing) still
// reaches the row below when blank paper follows, once: the pixel's own "ahead below"
// share, and the sum below a pixel that such a share reached, each land where they belong
// and nowhere else. A pixel of coverage 127 in the next row shows where: one more makes a
// dot.
TEST(Dither, FloydSteinbergKeepsSmallErrorsBesideBlankPaper) {
    const int width = 24;
    const struct {
        const char* what;
        int greyAt;   // coverage 1 in the first row
        int probeAt;  // coverage 127 in the second
        bool dot;
    } cases[] = {
        {"the rest of the last pixel before blank paper", 7, 8, true},
        {"the sum below the last pixel before blank paper", 6, 7, true},
        {"that rest is not carried over the blank pixels", 7, 16, false},
        {"nor that sum", 6, 15, false},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> coverage(2 * width, 0);
        coverage[c.greyAt] = 1;
        coverage[width + c.probeAt] = 127;
        const std::vector<std::uint8_t> expected = referenceDiffusion(coverage, width, 2);
        ASSERT_EQ(expected[width + c.probeAt], c.dot) << c.what;
        image::Ditherer ditherer(DitherMethod::floydSteinberg, width);
        std::vector<std::uint8_t> dots(2 * width, 0);
        for (int y = 0; y < 2; ++y) {
            ditherer.row(std::span(coverage).subspan(std::size_t(y) * width, width),
                         std::span(dots).subspan(std::size_t(y) * width, width), 1);
        }
        EXPECT_EQ(dots, expected) << c.what;
    }
}

TEST(ColourSeparation, ColouredDotsUnderBlackAreLeftOut) {
    for (DitherMethod method : {DitherMethod::floydSteinberg, DitherMethod::ordered}) {
        // Cyan 100 + magenta 200 + yellow 100: black 100 and magenta 100, dithered alike.
        Halftoner halftoner({method, 1.0, true}, 16);
        const std::vector<std::uint8_t> rgb = [] {
            std::vector<std::uint8_t> row;
            for (int x = 0; x < 16; ++x) row.insert(row.end(), {155, 55, 155});
            return row;
        }();
        int black = 0;
        for (int y = 0; y < 16; ++y) {
            std::vector<std::uint8_t> colours(16);
            halftoner.row(rgb, PixelKind::rgb, colours);
            for (std::uint8_t c : colours) {
                EXPECT_TRUE(c == 0 || c == colour::black || c == colour::magenta)
                    << "colour " << int(c) << " method " << int(method);
                black += c == colour::black;
            }
        }
        EXPECT_GT(black, 0);
    }
}

TEST(ToneCurve, GammaBendsMidTonesOnly) {
    const image::ToneCurve identity(1.0), lighter(2.2), darker(0.5);
    EXPECT_TRUE(identity.identity());
    EXPECT_EQ(identity(77), 77);
    EXPECT_EQ(lighter(0), 0);
    EXPECT_EQ(lighter(255), 255);
    EXPECT_GT(lighter(128), 128);
    EXPECT_LT(darker(128), 128);
    EXPECT_EQ(darker(255), 255);
    // Lighter mid-tones mean fewer dots.
    EXPECT_LT(dotsInFlatArea(DitherMethod::ordered, 128, 32, 2.2),
              dotsInFlatArea(DitherMethod::ordered, 128, 32));
}

TEST(ColourSeparation, PureColoursLandInTheirPlanes) {
    const struct {
        const char* what;
        std::uint8_t rgb[3];
        std::uint8_t fourColour;
        std::uint8_t mono;
    } cases[] = {
        {"white", {255, 255, 255}, 0, 0},
        {"black", {0, 0, 0}, colour::black, colour::mono},
        {"yellow", {255, 255, 0}, colour::yellow, 0},
        {"magenta", {255, 0, 255}, colour::magenta, colour::mono},
        {"cyan", {0, 255, 255}, colour::cyan, 0},
        {"red", {255, 0, 0}, colour::magenta | colour::yellow, colour::mono},
        {"green", {0, 255, 0}, colour::cyan | colour::yellow, 0},
        {"blue", {0, 0, 255}, colour::cyan | colour::magenta, colour::mono},
    };
    for (const auto& c : cases) {
        for (DitherMethod method : kMethods) {
            for (bool four : {true, false}) {
                Halftoner halftoner({method, 1.0, four}, 4);
                std::vector<std::uint8_t> row;
                for (int x = 0; x < 4; ++x) row.insert(row.end(), c.rgb, c.rgb + 3);
                std::vector<std::uint8_t> colours(4);
                halftoner.row(row, PixelKind::rgb, colours);
                // Monochrome lightness of pure colours: red 76, magenta 105 and blue 29 print,
                // green 150, cyan 179 and yellow 226 do not, at the threshold (the other
                // methods spread them).
                if (!four && method != DitherMethod::threshold) continue;
                const std::uint8_t expected = four ? c.fourColour : c.mono;
                EXPECT_EQ(colours, std::vector<std::uint8_t>(4, expected))
                    << c.what << (four ? " four-colour" : " mono") << " method " << int(method);
            }
        }
    }
}

TEST(ColourSeparation, GreysPrintInBlackAlone) {
    EXPECT_EQ(image::separate(100, 100, 100).black, 155);
    EXPECT_EQ(image::separate(100, 100, 100).cyan, 0);
    const image::InkCoverage brown = image::separate(150, 100, 50);
    EXPECT_EQ(brown.black, 105);
    EXPECT_EQ(brown.cyan, 0);
    EXPECT_EQ(brown.magenta, 50);
    EXPECT_EQ(brown.yellow, 100);

    Halftoner halftoner({DitherMethod::floydSteinberg, 1.0, true}, 16);
    std::vector<std::uint8_t> colours(16);
    for (int y = 0; y < 16; ++y) {
        halftoner.row(std::vector<std::uint8_t>(16, 128), PixelKind::grey, colours);
        for (std::uint8_t c : colours) EXPECT_TRUE(c == 0 || c == colour::black);
    }
}

}  // namespace
