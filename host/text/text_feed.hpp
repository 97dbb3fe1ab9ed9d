// Paper feed of the text job: blank lines and line ends add up, and go out together when
// the next line prints.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

constexpr std::uint8_t kMostFeedPerCommand = 255;  // ESC J carries n from 0 to 255

// The ESC J commands that feed `units` (1/180 in on 24-pin printers, 1/216 in on 9-pin),
// as few as carry it: full ones of 255 and one for the rest. None for 0.
std::vector<std::uint8_t> feedCommands(std::uint32_t units);

}  // namespace host
