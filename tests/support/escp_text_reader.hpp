// A model of an ESC/P printer reading a text stream: where the print head goes on every
// line, in width units, worked out from the printer's commands and the width table alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct PrintedLine {
    std::string text;              // plain bytes; national and graphic characters as '*'
    std::int32_t endX = 0;         // the head's position when the line ends (CR)
    std::int32_t maxX = 0;         // the furthest right any character reached
    std::int32_t firstGap = -1;    // where the first space began, -1 for none
    int moves = 0;                 // ESC \ relative moves
    std::uint32_t feedBefore = 0;  // ESC J units since the previous line
    int page = 0;                  // form feeds before it
};

struct ReadText {
    std::vector<PrintedLine> lines;
    int formFeeds = 0;
    std::string error;  // a byte the model does not know, with its offset
};

// Reads `stream` with proportional widths from `table` (entries from position 0), or with
// every character `fixedWidth` wide when `table` is empty.
ReadText readTextStream(const std::vector<std::uint8_t>& stream,
                        const std::vector<std::uint8_t>& table, std::int32_t fixedWidth);

}  // namespace testing_support
