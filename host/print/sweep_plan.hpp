// The order in which a mixed page's sheet prints, in one downward sweep of the paper: its
// text lines where they lie, and its graphics in bands of the head's height. ESC/P prints a
// line's bit images and characters in one pass of the head, so graphics that lie within the
// head's reach of a text line (a logo beside it, a box's edges around it) go in that line's
// pass when the line may carry them; the rest, and graphics that reach on below the line
// (a table's column rules), go in passes of their own, each as low as the first row it must
// print, so that it reaches as far down as it can.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace host {

struct SweepLine {
    std::int64_t position = 0;  // the head's top pin, in feed units from the sheet's top
    // Whether the line's pass may print graphics too: no character taller than the head. Only
    // a line whose top lies on a row of the graphics carries them.
    bool carries = false;
};

struct SweepBand {
    std::uint32_t top = 0;  // the row the head's top pin is on
    // The rows it prints, [firstRow, endRow) within the head's reach from `top`; none when
    // they are equal.
    std::uint32_t firstRow = 0;
    std::uint32_t endRow = 0;
    std::optional<std::size_t> line;  // the text line printed in the same pass
};

// The bands of a sheet whose rows hold ink where `inkedRows` says, with `lines` (in order
// down the sheet) for a head of `pins` rows and `unitsPerRow` feed units a row. Every inked
// row is printed by exactly one band, and the bands go down the sheet.
std::vector<SweepBand> planSweep(const std::vector<bool>& inkedRows,
                                 const std::vector<SweepLine>& lines, std::uint32_t pins,
                                 std::uint32_t unitsPerRow);

}  // namespace host
