/*
 * Splits a feed distance into three-byte ESC J commands.
 */
#include "host/text/text_feed.hpp"

namespace host {

std::vector<std::uint8_t> feedCommands(std::uint32_t units) {
    std::vector<std::uint8_t> bytes;
    while (units > 0) {
        const std::uint32_t step = units < kMostFeedPerCommand ? units : kMostFeedPerCommand;
        // 600 units go out as 255, 255 and 90.
        bytes.insert(bytes.end(), {0x1B, 0x4A, static_cast<std::uint8_t>(step)});
        units -= step;
    }
    return bytes;
}

}  // namespace host
