// The thin rules a mixed page prints as underlined blanks: long, thin, black and clear of
// ink above and below but for columns that cross them; anything else stays graphics.
#include <gtest/gtest.h>

#include "host/print/rule_lines.hpp"

namespace {

constexpr std::uint8_t kBlack = 8;
constexpr std::uint32_t kWidth = 100, kRows = 12;

struct Drawing {
    std::vector<std::uint8_t> colours = std::vector<std::uint8_t>(kWidth * kRows, 0);
    void fill(std::uint32_t left, std::uint32_t right, std::uint32_t top, std::uint32_t bottom,
              std::uint8_t colour = kBlack) {
        for (std::uint32_t y = top; y <= bottom; ++y) {
            for (std::uint32_t x = left; x <= right; ++x) colours[y * kWidth + x] = colour;
        }
    }
    std::size_t inked() const {
        return kWidth * kRows - std::count(colours.begin(), colours.end(), std::uint8_t{0});
    }
};

TEST(RuleLines, TakesThinLongBlackRulesAndLeavesTheRest) {
    const host::RuleShape shape{40, 2, kBlack};
    struct Case {
        const char* name;
        Drawing drawing;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> rules;  // left, top
        std::size_t inkedAfter;
    };
    std::vector<Case> cases;
    Drawing rule;
    rule.fill(10, 89, 5, 6);  // 80 dots long, 2 rows: at the limit
    cases.push_back({"a rule as thick as allowed", rule, {{10, 5}}, 0});
    Drawing thick;
    thick.fill(10, 89, 5, 7);
    cases.push_back({"one row thicker", thick, {}, 240});
    Drawing shortRule;
    shortRule.fill(10, 48, 5, 5);  // 39 dots
    cases.push_back({"one dot too short", shortRule, {}, 39});
    Drawing crossed;
    crossed.fill(10, 89, 5, 5);
    crossed.fill(30, 30, 0, 11);  // a column crossing it
    cases.push_back({"crossed by a column", crossed, {{10, 5}}, 11});
    Drawing underlined;
    underlined.fill(10, 89, 5, 5);
    underlined.fill(10, 49, 6, 6);  // ink under half of it: the edge of something drawn
    cases.push_back({"ink under half of it", underlined, {}, 120});
    Drawing coloured;
    coloured.fill(10, 89, 5, 5, 4);
    cases.push_back({"a cyan rule", coloured, {}, 80});
    Drawing halfCyan;
    halfCyan.fill(10, 49, 5, 5);
    halfCyan.fill(50, 89, 5, 5, 4);  // only its black half is a rule
    cases.push_back({"black, then cyan", halfCyan, {{10, 5}}, 40});
    Drawing box;
    box.fill(10, 89, 3, 8);
    box.fill(11, 88, 4, 7, 0);  // a frame: its top and bottom lines have ink beside them
    cases.push_back({"the edges of a box", box, {{10, 3}, {10, 8}}, 8});
    Drawing twoOnARow;
    twoOnARow.fill(2, 45, 5, 5);
    twoOnARow.fill(55, 98, 5, 5);
    cases.push_back({"two rules on one row", twoOnARow, {{2, 5}, {55, 5}}, 0});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rules = host::takeRuleLines(c.drawing.colours, kWidth, kRows, shape);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
        for (const host::RuleLine& r : rules) found.emplace_back(r.left, r.top);
        EXPECT_EQ(found, c.rules);
        EXPECT_EQ(c.drawing.inked(), c.inkedAfter);
    }
}

}  // namespace
