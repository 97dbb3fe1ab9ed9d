// Draw scripts: vector pages as one command a line.
//
//   page W H                          page size in dots (default: the profile's)
//   hspan X Y LEN COLOUR
//   vline X Y LEN COLOUR
//   rect X Y W H COLOUR
//   line X0 Y0 X1 Y1 COLOUR
//   pattern NAME W H HEX              H rows of ceil(W/8) bytes, row 0 first
//   fill X Y W H COLOUR NAME [ROW BIT]
//
// '#' starts a comment anywhere; numbers are decimal (leading zeros stay decimal) or 0x-hex.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

constexpr std::uint32_t kMaxLineExtent = 16383;  // dots along either axis of one line
constexpr std::uint32_t kMaxAreaRows = 65535;
constexpr std::uint32_t kMaxPatternBytes = 65535;

struct Pattern {
    std::string name;
    std::uint16_t width;
    std::uint16_t height;
    std::vector<std::uint8_t> bits;  // rows of ceil(width / 8) bytes
};

struct DrawCommand {
    enum class Kind { hspan, vline, rect, line, fill };
    Kind kind = Kind::hspan;
    // The first dot: the left end of an hspan, the top of a vline, the top left corner of a
    // rect or fill, one end of a line.
    std::uint16_t x = 0, y = 0;
    std::uint16_t length = 0;             // hspan, vline: dots along the span
    std::uint16_t width = 0, height = 0;  // rect, fill
    std::uint16_t endX = 0, endY = 0;     // line: its other end
    std::uint16_t colour = 0;
    std::shared_ptr<const Pattern> pattern;  // fill only
    std::uint16_t startRow = 0;
    std::uint16_t startBit = 0;
};

struct DrawScript {
    std::string path;
    std::uint16_t width;   // page width in dots
    std::uint16_t height;  // page height in rows
    std::vector<DrawCommand> commands;
};

struct ScriptLimits {
    std::uint16_t maxWidth;  // the profile's printable width
    std::uint16_t pins;
    std::uint16_t defaultHeight;
};

// Parses a script, skipping a leading UTF-8 byte-order mark; on the first error returns
// nothing with "SCRIPT:LINE: what is wrong", its control bytes escaped.
std::optional<DrawScript> parseDrawScript(const std::string& path, const std::string& text,
                                          const ScriptLimits& limits, std::string* error);
// Reads and parses the script at `path`, "-" for standard input.
std::optional<DrawScript> readDrawScript(const std::string& path, const ScriptLimits& limits,
                                         std::string* error);

}  // namespace host
