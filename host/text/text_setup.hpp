// What the text job takes from a profile: the font mode, the line width in width units,
// the paper motion, the stream's opening commands and the width table, all checked once
// before anything is sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/job/page_length.hpp"
#include "host/profile/profile.hpp"
#include "host/profile/width_table.hpp"

namespace host {

constexpr int kLinesPerInch = 6;     // the text job's line spacing, 1/6 in
constexpr int kMostPageLines = 127;  // ESC C n takes 1 to 127 lines

// Changes to the page a job may ask for (the options of CUPS's text filter, pinprint text's
// options); 0 keeps the profile's. One the printer cannot do is left out with a note.
struct TextPageOptions {
    int charactersPerInch = 0;  // 10, 12 or 15: fixed pitch at that pitch
    // Any spacing down to one ESC J unit a line; one the unit does not divide (8 lpi is 22.5/180
    // in) is kept exact by carrying the fraction from line to line.
    int linesPerInch = 0;
    std::uint32_t leftMarginPoints = 0;    // 1/72 in, in from the printable area's left edge
    std::uint32_t rightMarginPoints = 0;   // 1/72 in, in from its right edge
    std::uint32_t topMarginPoints = 0;     // 1/72 in, down from each page's top
    std::uint32_t bottomMarginPoints = 0;  // 1/72 in, up from each page's end
    // The paper's length: every page ends by feeding the rest of it with ESC J, exactly, as
    // continuous forms do. Without it pages are the profile's page length, ended by form feeds.
    std::optional<PageLength> paperLength;
    // The paper's width when narrower than the printable width (a label); 0: no narrower.
    std::uint32_t paperWidthPoints = 0;
};

struct TextSetup {
    bool proportional = false;
    std::uint16_t fontWord = 0;     // font 0's word: the fixed width, or the table position T
    std::uint32_t lineWidth = 0;    // printable width in width units
    std::uint32_t feedPerInch = 0;  // ESC J units an inch
    int linesPerInch = kLinesPerInch;
    int linesPerPage = 0;         // 0: no page length, no page breaks but form feeds
    int formLines = 0;            // ESC C n, the form length in lines of 1/6 in; 0: none sent
    std::uint32_t topMargin = 0;  // ESC J units fed before a page's first line
    std::optional<PageLength> paperLength;  // pages end by ESC J feeds; else by form feeds
    std::vector<std::uint8_t> opening;      // reset, character sets, page length, pitch
    std::vector<std::uint8_t> printerData;  // the width table file, proportional only

    // The feed after line `line` of a page (from 0): line k starts k/lpi in below the first,
    // rounded to the nearest unit, so that no fraction is lost over the page.
    std::uint32_t feedAfterLine(int line) const {
        auto top = [this](std::uint64_t k) {
            return (2 * k * feedPerInch + std::uint64_t(linesPerInch)) /
                   (2 * std::uint64_t(linesPerInch));
        };
        const auto k = static_cast<std::uint64_t>(line);
        return static_cast<std::uint32_t>(top(k + 1) - top(k));
    }
};

// Reads the profile's [text] settings and, for proportional printing, its width table.
// `fixedPitch` ignores the width table. Returns nothing and sets `error` (one line naming
// the file and field) when the profile cannot drive the text job. `page` options that the
// printer cannot do are left out, each with one line in `notes`.
std::optional<TextSetup> makeTextSetup(const Profile& profile, bool fixedPitch, std::string* error,
                                       const TextPageOptions& page = {},
                                       std::vector<std::string>* notes = nullptr);

}  // namespace host
