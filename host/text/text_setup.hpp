// What the text job takes from a profile: the font mode, the line width in width units,
// the paper motion, the stream's opening commands and the width table, all checked once
// before anything is sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/profile/profile.hpp"
#include "host/profile/width_table.hpp"

namespace host {

constexpr int kLinesPerInch = 6;     // the text job's line spacing, 1/6 in
constexpr int kMostPageLines = 127;  // ESC C n takes 1 to 127 lines

struct TextSetup {
    bool proportional = false;
    std::uint16_t fontWord = 0;         // font 0's word: the fixed width, or the table position T
    std::uint32_t lineWidth = 0;        // printable width in width units
    std::uint32_t feedPerLine = 0;      // ESC J units a line
    int linesPerPage = 0;               // 0: no page length, no page breaks but form feeds
    std::vector<std::uint8_t> opening;  // reset, character sets, page length, pitch
    std::vector<std::uint8_t> printerData;  // the width table file, proportional only
};

// Reads the profile's [text] settings and, for proportional printing, its width table.
// `fixedPitch` ignores the width table. Returns nothing and sets `error` (one line naming
// the file and field) when the profile cannot drive the text job.
std::optional<TextSetup> makeTextSetup(const Profile& profile, bool fixedPitch, std::string* error);

}  // namespace host
