/*
 * Plays a parsed draw script strip by strip: for each strip it walks all the commands in script
 * order and sends on the parts that fall inside. Spans, rectangles and fills are cut here to the
 * strip and the drawing area, while lines go on whole. Fill patterns are copied into host memory
 * at their first use and found again by address, so the script has to outlive the page and stay
 * unchanged.
 */
#include "host/draw/draw_page.hpp"

#include <algorithm>
#include <cstring>

#include "interface/host_interface.hpp"
#include "platform/little_endian.hpp"

namespace host {

std::optional<std::string> drawProfileProblem(const Profile& profile) {
    if (profile.columnInterleave < 2) return std::nullopt;
    return profile.path + ": column_interleave: " + std::to_string(profile.columnInterleave) +
           " prints alternate columns in two passes, and draw scripts cannot be split that "
           "way; draw with a one-pass profile";
}

ScriptLimits drawLimits(const Profile& profile) {
    const std::uint16_t wholePasses = profile.height / profile.pins * profile.pins;
    // With 24 pins, a page length of 1000 rows gives 1000 / 24 * 24 = 984. A length below one pass
    // gives 0, which the maximum raises to one whole pass.
    return {profile.width, profile.pins, std::max(wholePasses, profile.pins)};
}

namespace {

// The part of [start, start + length) that lies in [low, high), as start and length.
bool clip(std::uint32_t start, std::uint32_t length, std::uint32_t low, std::uint32_t high,
          std::uint32_t* clippedStart, std::uint32_t* clippedLength) {
    // The sums are 32 bits wide, so a 16-bit start and length, at most 65535 + 65535, cannot wrap.
    // A length of 0 leaves nothing and returns false, with the outputs untouched.
    const std::uint32_t from = std::max(start, low);
    const std::uint32_t to = std::min(start + length, high);
    if (from >= to) return false;
    *clippedStart = from;
    *clippedLength = to - from;
    return true;
}

std::uint16_t u16(std::uint32_t value) {
    return static_cast<std::uint16_t>(value);
}

}  // namespace

// The area is rounded up to whole bytes across and whole passes down: a script of 1001 x 100 dots
// with 24 pins gets 1008 x 120. Commands are clipped to this area, not to the script's own size,
// though widthDots() still reports the unrounded width.
DrawPage::DrawPage(Host& host, const DrawScript& script, std::uint16_t pins)
    : host_(host),
      script_(script),
      areaWidth_((script.width + 7u) / 8u * 8u),
      areaRows_((script.height + pins - 1u) / pins * pins) {}

// The descriptor's startRow and startBit are left unset here, as they belong to a fill and not to
// the pattern; drawStrip writes them. The reference returned stays valid when later patterns are
// added, because a std::map does not move its entries.
const DrawPage::PlacedPattern& DrawPage::place(const Pattern& pattern) {
    auto found = placed_.find(&pattern);
    if (found != placed_.end()) return found->second;
    PlacedPattern placed;
    placed.bits = host_.allocateScratch(static_cast<std::uint16_t>(pattern.bits.size()));
    std::memcpy(host_.scratch(placed.bits, pattern.bits.size()), pattern.bits.data(),
                pattern.bits.size());
    placed.descriptor = host_.allocateScratch(hostif::patternDesc::bytes);
    std::uint8_t* desc = host_.scratch(placed.descriptor, hostif::patternDesc::bytes);
    platform::storeU16(desc + hostif::patternDesc::height, pattern.height);
    platform::storeU16(desc + hostif::patternDesc::width, pattern.width);
    platform::storeU32(desc + hostif::patternDesc::bits, placed.bits);
    return placed_.emplace(&pattern, placed).first->second;
}

void DrawPage::drawStrip(DeviceOps& ops, std::uint16_t top, std::uint16_t rows) {
    const std::uint32_t stripTop = top;
    // The last strip may reach past the area, so its end is held to the area's last row.
    const std::uint32_t stripEnd = std::min<std::uint32_t>(stripTop + rows, areaRows_);
    std::uint32_t x, width, y, height;
    for (const DrawCommand& command : script_.commands) {
        switch (command.kind) {
            case DrawCommand::Kind::hspan:
                if (command.y >= stripTop && command.y < stripEnd &&
                    clip(command.x, command.length, 0, areaWidth_, &x, &width)) {
                    ops.hspan(u16(x), command.y, u16(width), command.colour);
                }
                break;
            case DrawCommand::Kind::vline:
                if (command.x < areaWidth_ &&
                    clip(command.y, command.length, stripTop, stripEnd, &y, &height)) {
                    ops.vline(command.x, u16(y), u16(height), command.colour);
                }
                break;
            case DrawCommand::Kind::rect:
                if (clip(command.x, command.width, 0, areaWidth_, &x, &width) &&
                    clip(command.y, command.height, stripTop, stripEnd, &y, &height)) {
                    ops.rect(u16(x), u16(y), u16(width), u16(height), command.colour);
                }
                break;
            case DrawCommand::Kind::line: {
                // Lines go unchanged to every strip they cross: the module clips them dot
                // by dot, so the pieces join.
                const std::uint32_t low = std::min(command.y, command.endY);
                const std::uint32_t high = std::max(command.y, command.endY);
                // Both end points belong to the line, hence `>=` at the top: a line whose lowest
                // dot is on the strip's first row still has a dot to draw there.
                if (low < stripEnd && high >= stripTop) {
                    ops.line(command.x, command.y, command.endX, command.endY, command.colour);
                }
                break;
            }
            case DrawCommand::Kind::fill:
                if (clip(command.x, command.width, 0, areaWidth_, &x, &width) &&
                    clip(command.y, command.height, stripTop, stripEnd, &y, &height)) {
                    // A fill from row 20 with startRow 3, met by a strip that starts at row 24,
                    // goes on at row (3 + 4) % 8 = 7 of a pattern 8 rows high. The left edge is
                    // never cut, since clipping starts at 0, so startBit needs no such shift.
                    const Pattern& pattern = *command.pattern;
                    const PlacedPattern& placed = place(pattern);
                    // A fill cut at the strip's top goes on with the pattern row it would
                    // have had there.
                    const auto row = static_cast<std::uint16_t>(
                        (command.startRow + (y - command.y)) % pattern.height);
                    // Fills of the same pattern share one descriptor, so both start fields are
                    // written again before each call; values left from an earlier fill or strip
                    // would shift this one.
                    std::uint8_t* desc =
                        host_.scratch(placed.descriptor, hostif::patternDesc::bytes);
                    platform::storeU16(desc + hostif::patternDesc::startRow, row);
                    platform::storeU16(desc + hostif::patternDesc::startBit, command.startBit);
                    ops.pattern(u16(x), u16(y), u16(width), u16(height), placed.descriptor,
                                command.colour);
                }
                break;
        }
    }
}

}  // namespace host
