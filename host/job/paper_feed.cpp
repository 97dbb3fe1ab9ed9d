/*
 * Translates between paper distances and ESC J bytes, splitting a distance into commands and
 * adding up those in a profile's advance.
 */
#include "host/job/paper_feed.hpp"

namespace host {

// 600 units become three commands, of 255, 255 and 90.
std::vector<std::uint8_t> feedCommands(std::uint32_t units) {
    std::vector<std::uint8_t> bytes;
    while (units > 0) {
        const std::uint32_t step = units < kMostFeedPerCommand ? units : kMostFeedPerCommand;
        bytes.insert(bytes.end(), {0x1B, 0x4A, static_cast<std::uint8_t>(step)});
        units -= step;
    }
    return bytes;
}

std::optional<std::uint32_t> advanceFeed(const Profile& profile) {
    constexpr std::uint8_t kCarriageReturn = 0x0D, kEscape = 0x1B, kFeed = 0x4A;
    const std::vector<std::uint8_t>& advance = profile.advance;
    std::uint32_t units = 0;
    for (std::size_t i = 0; i < advance.size(); ++i) {
        if (advance[i] == kCarriageReturn) continue;
        // A command cut off before its count yields nothing, while an empty advance yields 0.
        if (advance[i] == kEscape && i + 2 < advance.size() && advance[i + 1] == kFeed) {
            units += advance[i + 2];
            // Skips the count, which could itself equal 0x0D or 0x1B.
            i += 2;
            continue;
        }
        return std::nullopt;
    }
    return units;
}

}  // namespace host
