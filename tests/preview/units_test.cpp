// Every movement command and bit-image density lands its dot where the printer's units put
// it, in the 24-pin family and the 9-pin one: a dot printed after the moves shows where the
// head went.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "tests/preview/stream_bytes.hpp"

namespace {

using namespace preview_test;

struct MoveCase {
    const char* name;
    std::uint32_t pins;
    Bytes moves;
    Dot expected;  // the dot's position
};

constexpr int ESC = 0x1B;

class Moves : public ::testing::TestWithParam<MoveCase> {};

// The case's own words as its name, so that a failure says which move it was.
std::string moveName(const ::testing::TestParamInfo<MoveCase>& info) {
    std::string name;
    bool upper = true;
    for (const char* at = info.param.name; *at != '\0'; ++at) {
        if (std::isalnum(static_cast<unsigned char>(*at))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*at))) : *at;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

TEST_P(Moves, PutTheHeadWhereTheUnitsSay) {
    const MoveCase& c = GetParam();
    // 360 x 360 shows 24-pin units exactly; 240 x 216 the 9-pin ones.
    const auto options =
        c.pins >= 24 ? gridOptions(360, 360, c.pins) : gridOptions(240, 216, c.pins);
    const auto rendering = render(c.moves + topDot(), options);
    ASSERT_EQ(rendering.pages.size(), 1u);
    EXPECT_EQ(describe(dotsOf(rendering.pages[0])), describe({c.expected})) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    TwentyFourPin, Moves,
    ::testing::Values(
        MoveCase{
            "ESC J n/180 keeps the column", 24, bytes({ESC, '$', 10, 0, ESC, 'J', 30}), {60, 60}},
        MoveCase{"LF is 1/6 in and returns", 24, bytes({ESC, '$', 10, 0, 0x0A}), {0, 60}},
        MoveCase{"ESC 3 n/180", 24, bytes({ESC, '3', 45, 0x0A}), {0, 90}},
        MoveCase{"ESC A n/60", 24, bytes({ESC, 'A', 10, 0x0A}), {0, 60}},
        MoveCase{"ESC + n/360", 24, bytes({ESC, '+', 90, 0x0A}), {0, 90}},
        MoveCase{"ESC 0 1/8", 24, bytes({ESC, '0', 0x0A}), {0, 45}},
        MoveCase{"ESC 1 7/72", 24, bytes({ESC, '1', 0x0A}), {0, 35}},
        MoveCase{"ESC 2 1/6", 24, bytes({ESC, '3', 1, ESC, '2', 0x0A}), {0, 60}},
        MoveCase{"ESC j feeds back", 24, bytes({ESC, 'J', 60, ESC, 'j', 30}), {0, 60}},
        MoveCase{"ESC $ n/60", 24, bytes({ESC, '$', 30, 0}), {180, 0}},
        MoveCase{"ESC \\ n/180 in letter quality", 24, bytes({ESC, '\\', 90, 0}), {180, 0}},
        MoveCase{"ESC \\ n/120 in draft", 24, bytes({ESC, 'x', 0, ESC, '\\', 60, 0}), {180, 0}},
        MoveCase{
            "ESC \\ moves left", 24, bytes({ESC, '$', 60, 0, ESC, '\\', 0xA6, 0xFF}), {180, 0}},
        MoveCase{"ESC \\ past the margin is ignored", 24, bytes({ESC, '\\', 0xF6, 0xFF}), {0, 0}},
        MoveCase{"CR returns", 24, bytes({ESC, '$', 30, 0, 0x0D}), {0, 0}},
        MoveCase{"default tabs every 8 columns", 24, bytes({0x09}), {288, 0}},
        MoveCase{"ESC D tabs at 10 cpi", 24, bytes({ESC, 'D', 5, 0, 0x09}), {180, 0}},
        MoveCase{"ESC D tabs at 12 cpi", 24, bytes({ESC, 'M', ESC, 'D', 6, 0, 0x09}), {180, 0}},
        MoveCase{"ESC l margin then CR", 24, bytes({ESC, 'l', 5, 0x0D}), {180, 0}},
        MoveCase{
            "ESC $ counts from the margin", 24, bytes({ESC, 'l', 5, ESC, '$', 30, 0}), {360, 0}},
        MoveCase{"BS takes back a character", 24, text("  ") + bytes({0x08}), {36, 0}},
        MoveCase{"ESC SP adds n/180 a character", 24, bytes({ESC, ' ', 18}) + text(" "), {72, 0}},
        MoveCase{"ESC B tabs then VT", 24, bytes({ESC, 'B', 3, 0, 0x0B}), {0, 180}},
        MoveCase{"VT without tabs feeds a line", 24, bytes({0x0B}), {0, 60}},
        MoveCase{"ESC ( V n/360 from the top",
                 24,
                 bytes({ESC, 'J', 10, ESC, '(', 'V', 2, 0, 180, 0}),
                 {0, 180}},
        MoveCase{"ESC ( U sets ESC ( V's unit",
                 24,
                 bytes({ESC, '(', 'U', 1, 0, 20, ESC, '(', 'V', 2, 0, 90, 0}),
                 {0, 180}},
        MoveCase{"ESC ( v n/360 by default", 24, bytes({ESC, '(', 'v', 2, 0, 90, 0}), {0, 90}},
        MoveCase{"ESC ( v moves back",
                 24,
                 bytes({ESC, 'J', 60, ESC, '(', 'v', 2, 0, 0xA6, 0xFF}),
                 {0, 30}},
        MoveCase{"ESC ( U sets ESC \\'s unit",
                 24,
                 bytes({ESC, '(', 'U', 1, 0, 10, ESC, '\\', 90, 0}),
                 {90, 0}},
        MoveCase{"ESC ( U of five bytes",
                 24,
                 bytes({ESC, '(', 'U', 5, 0,  10, 5,   40,   0xA0, 0x05, ESC,
                        '(', 'v', 2,   0, 36, 0,  ESC, '\\', 4,    0}),
                 {40, 45}}),
    moveName);

INSTANTIATE_TEST_SUITE_P(
    NinePin, Moves,
    ::testing::Values(
        MoveCase{"ESC J n/216", 8, bytes({ESC, 'J', 30}), {0, 30}},
        MoveCase{"ESC 3 n/216", 8, bytes({ESC, '3', 24, 0x0A}), {0, 24}},
        MoveCase{"ESC A n/72", 8, bytes({ESC, 'A', 12, 0x0A}), {0, 36}},
        MoveCase{"LF is 1/6 in", 8, bytes({0x0A}), {0, 36}},
        MoveCase{
            "ESC \\ n/120 in either quality", 8, bytes({ESC, 'x', 1, ESC, '\\', 60, 0}), {120, 0}},
        MoveCase{"ESC $ n/60", 8, bytes({ESC, '$', 30, 0}), {120, 0}},
        MoveCase{"ESC SP adds n/120 a character", 8, bytes({ESC, ' ', 12}) + text(" "), {48, 0}},
        MoveCase{"ESC f 0 skips spaces", 8, bytes({ESC, 'f', 0, 3}), {72, 0}},
        MoveCase{"ESC f 1 skips lines", 8, bytes({ESC, '$', 9, 0, ESC, 'f', 1, 2}), {0, 72}},
        MoveCase{
            "ESC e 0 sets tabs every n columns", 8, bytes({ESC, 'e', 0, 3, 0x09, 0x09}), {144, 0}},
        MoveCase{
            "ESC e 1 sets vertical tabs every n lines", 8, bytes({ESC, 'e', 1, 2, 0x0B}), {0, 72}}),
    moveName);

struct DensityCase {
    int mode;
    std::uint32_t pins;
    std::uint32_t columnStep;  // dots of a 720 x 720 grid between columns
    std::uint32_t dotStep;     // and between the two top dots of a column
};

class Densities : public ::testing::TestWithParam<DensityCase> {};

// Two columns, each with its first two dots: the second column shows the density, the second
// dot the pitch of the pins.
TEST_P(Densities, PlaceColumnsAndDotsAtTheirTruePositions) {
    const DensityCase& c = GetParam();
    const int bytesPerColumn = c.mode >= 64 ? 6 : c.mode >= 32 ? 3 : 1;
    Bytes stream = bytes({ESC, '*', c.mode, 2, 0});
    for (int column = 0; column < 2; ++column) {
        stream.push_back(0xC0);
        stream.resize(stream.size() + bytesPerColumn - 1, 0);
    }
    const auto rendering = render(stream, gridOptions(720, 720, c.pins));
    const std::vector<Dot> expected = {
        {0, 0}, {c.columnStep, 0}, {0, c.dotStep}, {c.columnStep, c.dotStep}};
    EXPECT_EQ(describe(dotsOf(rendering.pages.at(0))), describe(expected))
        << "mode " << c.mode << ", " << c.pins << " pins";
}

INSTANTIATE_TEST_SUITE_P(EveryMode, Densities,
                         ::testing::Values(DensityCase{0, 24, 12, 12}, DensityCase{1, 24, 6, 12},
                                           DensityCase{2, 24, 6, 12}, DensityCase{3, 24, 3, 12},
                                           DensityCase{4, 24, 9, 12}, DensityCase{5, 24, 10, 10},
                                           DensityCase{6, 24, 8, 12}, DensityCase{7, 24, 5, 10},
                                           DensityCase{0, 8, 12, 10}, DensityCase{3, 8, 3, 10},
                                           DensityCase{4, 8, 9, 10}, DensityCase{6, 8, 8, 10},
                                           DensityCase{32, 24, 12, 4}, DensityCase{33, 24, 6, 4},
                                           DensityCase{38, 24, 8, 4}, DensityCase{39, 24, 4, 4},
                                           DensityCase{40, 24, 2, 4}, DensityCase{71, 24, 4, 2},
                                           DensityCase{72, 24, 2, 2}, DensityCase{73, 24, 2, 2}),
                         [](const ::testing::TestParamInfo<DensityCase>& info) {
                             return "Mode" + std::to_string(info.param.mode) + "With" +
                                    std::to_string(info.param.pins) + "Pins";
                         });

TEST(BitImages, AliasesNineDotsAndTheHeadMovingPastTheColumns) {
    // ESC K, L, Y, Z are modes 0-3; ESC ? reassigns ESC Z to mode 39 (three bytes a column).
    const Bytes stream =
        bytes({ESC, 'K', 1, 0,    0x80, ESC, 'L', 1,  0,   0x80, ESC, 'Y', 1,    0, 0x80, ESC,
               'Z', 1,   0, 0x80, ESC,  '?', 'Z', 39, ESC, 'Z',  1,   0,   0x80, 0, 1}) +
        // ESC ^ 0: 60 dpi, the ninth dot in bit 7 of the second byte.
        bytes({ESC, '^', 0, 2, 0, 0x80, 0x00, 0x00, 0x80});
    const auto rendering = render(stream, gridOptions(720, 720, 8));
    // 12 + 6 + 6 + 3 = 27 dots across for the four aliases, then mode 39's column (4 wide) and
    // its 24th dot, then ESC ^'s columns 12 apart with the ninth dot 8/72 inch down.
    const std::vector<Dot> expected = {{0, 0},  {12, 0}, {18, 0},  {24, 0},
                                       {27, 0}, {31, 0}, {43, 80}, {27, 92}};
    std::vector<Dot> want = expected;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(describe(dotsOf(rendering.pages.at(0))), describe(want));
}

TEST(Positions, RoundOnlyWhereADotIsPlacedSoNothingAddsUp) {
    // 300 feeds of 1/216 inch on a 72-dpi grid: 300/3 = 100 rows exactly, not 300 roundings.
    // And 7 moves of 1/120 inch on a 60-dpi grid land on 3.5 -> 4, not 7 x 0.5 -> 7 x 1.
    Bytes stream;
    for (int i = 0; i < 300; ++i) stream = stream + bytes({ESC, 'J', 1});
    for (int i = 0; i < 7; ++i) stream = stream + bytes({ESC, '\\', 1, 0});
    const auto rendering = render(stream + topDot(0), gridOptions(60, 72, 8));
    EXPECT_EQ(describe(dotsOf(rendering.pages.at(0))), describe({{4, 100}}));
}

}  // namespace
