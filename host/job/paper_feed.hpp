// Paper motion the host writes itself (the text job's line feeds, the feed that ends a page
// of continuous forms): ESC J in the printer's own units, as few commands as carry it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/profile/profile.hpp"

namespace host {

constexpr std::uint8_t kMostFeedPerCommand = 255;  // ESC J carries n from 0 to 255

// ESC J units an inch: 180 on 24-pin printers, 216 on 9-pin ones.
constexpr std::uint32_t feedUnitsPerInch(const Profile& profile) {
    return profile.pins >= 24 ? 180u : 216u;
}

// The ESC J commands that feed `units` (1/180 in on 24-pin printers, 1/216 in on 9-pin),
// as few as carry it: full ones of 255 and one for the rest. None for 0.
std::vector<std::uint8_t> feedCommands(std::uint32_t units);

// The paper a profile's advance command feeds after every pass, in ESC J units, when it is
// made of CRs and ESC J commands alone; nothing when it holds anything else (a line feed,
// whose distance the printer's line spacing decides).
std::optional<std::uint32_t> advanceFeed(const Profile& profile);

}  // namespace host
