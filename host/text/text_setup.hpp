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

// Changes to the page a job may ask for (the options of CUPS's text filter); 0 keeps the
// profile's. One the printer cannot do is left out with a note.
struct TextPageOptions {
    int charactersPerInch = 0;            // 10, 12 or 15: fixed pitch at that pitch
    int linesPerInch = 0;                 // needs a whole number of ESC J units a line
    std::uint32_t leftMarginPoints = 0;   // 1/72 in, in from the printable area's left edge
    std::uint32_t rightMarginPoints = 0;  // 1/72 in, in from its right edge
};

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
// the file and field) when the profile cannot drive the text job. `page` options that the
// printer cannot do are left out, each with one line in `notes`.
std::optional<TextSetup> makeTextSetup(const Profile& profile, bool fixedPitch, std::string* error,
                                       const TextPageOptions& page = {},
                                       std::vector<std::string>* notes = nullptr);

}  // namespace host
