// The order of a mixed sheet's text lines and graphics bands: every inked row printed once,
// down the sheet, graphics within a line's reach in the line's pass.
#include "host/print/sweep_plan.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::planSweep;
using host::SweepBand;
using host::SweepLine;

// Rows of a sheet as text: '#' inked, '.' blank.
std::vector<bool> rowsOf(const std::string& picture) {
    std::vector<bool> rows;
    for (char c : picture) rows.push_back(c == '#');
    return rows;
}

// The plan as text: "L0[2,5)" a line printing rows 2 to 4 with it, "L1" a line alone,
// "G6[6,10)" a band of graphics from row 6.
std::string describe(const std::vector<SweepBand>& bands) {
    std::string out;
    for (const SweepBand& band : bands) {
        if (!out.empty()) out += ' ';
        out += band.line ? "L" + std::to_string(*band.line) : "G" + std::to_string(band.top);
        if (band.firstRow < band.endRow) {
            out += "[" + std::to_string(band.firstRow) + "," + std::to_string(band.endRow) + ")";
        }
    }
    return out;
}

TEST(SweepPlan, GraphicsWithinALinesReachGoInItsPassAndTheRestInPassesOfTheirOwn) {
    struct Case {
        const char* name;
        const char* rows;
        std::vector<SweepLine> lines;
        std::uint32_t unitsPerRow;
        const char* plan;
    };
    const Case cases[] = {
        {"a mark beside a line", "...##.....", {{2, true}}, 1, "L0[2,6)"},
        {"a mark ending on the head's last pin", "..####....", {{2, true}}, 1, "L0[2,6)"},
        {"one reaching a row below it", "..#####...", {{2, true}}, 1, "L0 G2[2,6) G6[6,10)"},
        {"a line that may not carry", "...##.....", {{2, false}}, 1, "L0 G3[3,7)"},
        {"graphics above and below a line", "##......#.", {{4, true}}, 1, "G0[0,4) L0 G8[8,10)"},
        {"a line with no graphics", "..........", {{3, true}, {7, true}}, 1, "L0 L1"},
        {"a line on a row's feed unit", "....##....", {{4, false}, {12, true}}, 3, "L0 L1[4,8)"},
        {"a line a feed unit below a row", "....##....", {{13, true}}, 3, "G4[4,8) L0"},
        {"a line a feed unit above a row", ".....#....", {{14, true}}, 3, "L0 G5[5,9)"},
        {"lines below the last row", "#.........", {{12, true}}, 1, "G0[0,4) L0"},
        {"the sheet's end within reach", "........##", {{8, true}}, 1, "L0[8,10)"},
        {"a line within the last one's reach",
         "..######..",
         {{2, true}, {4, true}},
         1,
         "L0 G2[2,6) L1[6,8)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(planSweep(rowsOf(c.rows), c.lines, 4, c.unitsPerRow)), c.plan) << c.name;
    }
}

}  // namespace
