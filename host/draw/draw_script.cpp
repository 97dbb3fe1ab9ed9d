#include "host/draw/draw_script.hpp"

#include <map>
#include <sstream>
#include <string_view>

#include "host/draw/script_numbers.hpp"
#include "host/runtime/one_line.hpp"
#include "host/runtime/whole_file.hpp"

namespace host {

namespace {

struct CommandShape {
    const char* name;
    std::size_t minArguments;
    std::size_t maxArguments;
    const char* usage;
};

constexpr CommandShape kShapes[] = {
    {"page", 2, 2, "page W H"},
    {"hspan", 4, 4, "hspan X Y LEN COLOUR"},
    {"vline", 4, 4, "vline X Y LEN COLOUR"},
    {"rect", 5, 5, "rect X Y W H COLOUR"},
    {"line", 5, 5, "line X0 Y0 X1 Y1 COLOUR"},
    {"pattern", 4, SIZE_MAX, "pattern NAME W H HEX"},
    {"fill", 6, 8, "fill X Y W H COLOUR NAME [ROW BIT]"},
};

class ScriptParser {
  public:
    ScriptParser(const std::string& path, const ScriptLimits& limits) : limits_(limits) {
        script_.path = path;
        script_.width = limits.maxWidth;
        script_.height = limits.defaultHeight;
    }

    bool parseLine(const std::string& line, std::size_t number, std::string* error);
    DrawScript take() { return std::move(script_); }

  private:
    bool fail(const std::string& message) {
        // The message quotes the script's words, which may hold any byte.
        *error_ = oneLine(script_.path + ":" + std::to_string(lineNumber_) + ": " + message);
        return false;
    }
    bool number(const std::string& word, const char* what, std::uint32_t max, std::uint32_t* out) {
        std::string why;
        if (!parseScriptNumber(word, max, out, &why)) return fail(std::string(what) + " " + why);
        return true;
    }
    bool coordinates(const std::vector<std::string>& words, std::size_t first, std::size_t count,
                     const char* const* names, std::uint16_t* out);
    bool colour(const std::string& word, std::uint16_t* out);
    bool page(const std::vector<std::string>& words);
    bool pattern(const std::vector<std::string>& words);
    bool fill(const std::vector<std::string>& words);

    const ScriptLimits& limits_;
    DrawScript script_;
    std::map<std::string, std::shared_ptr<const Pattern>> patterns_;
    bool anyCommand_ = false;
    std::size_t lineNumber_ = 0;
    std::string* error_ = nullptr;
};

bool ScriptParser::coordinates(const std::vector<std::string>& words, std::size_t first,
                               std::size_t count, const char* const* names, std::uint16_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t value;
        if (!number(words[first + i], names[i], 0xFFFF, &value)) return false;
        out[i] = static_cast<std::uint16_t>(value);
    }
    return true;
}

bool ScriptParser::colour(const std::string& word, std::uint16_t* out) {
    std::uint32_t value;
    if (!number(word, "COLOUR", 15, &value)) return false;
    *out = static_cast<std::uint16_t>(value);
    return true;
}

bool ScriptParser::page(const std::vector<std::string>& words) {
    if (anyCommand_) return fail("page must be the first command and appear once");
    std::uint32_t width, height;
    if (!number(words[1], "W", limits_.maxWidth, &width) ||
        !number(words[2], "H", 0xFFFF, &height)) {
        return false;
    }
    if (width == 0) return fail("W must be at least 1");
    if (height == 0) return fail("H must be at least 1");
    const std::uint32_t areaRows = (height + limits_.pins - 1) / limits_.pins * limits_.pins;
    if (areaRows > kMaxAreaRows) {
        return fail("H " + std::to_string(height) + " makes a drawing area of " +
                    std::to_string(areaRows) + " rows, more than " + std::to_string(kMaxAreaRows));
    }
    script_.width = static_cast<std::uint16_t>(width);
    script_.height = static_cast<std::uint16_t>(height);
    return true;
}

bool ScriptParser::pattern(const std::vector<std::string>& words) {
    auto defined = std::make_shared<Pattern>();
    defined->name = words[1];
    std::uint32_t width, height;
    if (!number(words[2], "W", 0xFFFF, &width) || !number(words[3], "H", 0xFFFF, &height)) {
        return false;
    }
    if (width == 0 || height == 0) return fail("a pattern is at least 1 x 1 dots");
    const std::uint64_t bytes = std::uint64_t{(width + 7) / 8} * height;
    if (bytes > kMaxPatternBytes) {
        return fail("pattern " + defined->name + " holds " + std::to_string(bytes) +
                    " bytes, more than " + std::to_string(kMaxPatternBytes));
    }
    std::string hex;
    for (std::size_t i = 4; i < words.size(); ++i) hex += words[i];
    std::string why;
    if (!parseHexBytes(hex, &defined->bits, &why)) return fail("HEX " + why);
    if (defined->bits.size() != bytes) {
        return fail("pattern " + defined->name + " of " + std::to_string(width) + " x " +
                    std::to_string(height) + " dots needs " + std::to_string(bytes) +
                    " bytes of HEX, not " + std::to_string(defined->bits.size()));
    }
    defined->width = static_cast<std::uint16_t>(width);
    defined->height = static_cast<std::uint16_t>(height);
    patterns_[defined->name] = std::move(defined);
    return true;
}

bool ScriptParser::fill(const std::vector<std::string>& words) {
    static const char* const names[] = {"X", "Y", "W", "H"};
    DrawCommand command{DrawCommand::Kind::fill, 0, 0, 0, 0, 0, nullptr};
    std::uint16_t values[4];
    if (!coordinates(words, 1, 4, names, values) || !colour(words[5], &command.colour)) {
        return false;
    }
    const auto found = patterns_.find(words[6]);
    if (found == patterns_.end()) return fail("pattern " + words[6] + " is not defined");
    command.pattern = found->second;
    if (words.size() == 8) return fail("fill takes both ROW and BIT or neither");
    if (words.size() == 9) {
        std::uint32_t row, bit;
        if (!number(words[7], "ROW", command.pattern->height - 1u, &row) ||
            !number(words[8], "BIT", command.pattern->width - 1u, &bit)) {
            return false;
        }
        command.startRow = static_cast<std::uint16_t>(row);
        command.startBit = static_cast<std::uint16_t>(bit);
    }
    command.a = values[0], command.b = values[1], command.c = values[2], command.d = values[3];
    script_.commands.push_back(std::move(command));
    return true;
}

bool ScriptParser::parseLine(const std::string& raw, std::size_t number, std::string* error) {
    lineNumber_ = number;
    error_ = error;
    const std::string line = raw.substr(0, raw.find('#'));
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    if (words.empty()) return true;

    const CommandShape* shape = nullptr;
    for (const CommandShape& candidate : kShapes) {
        if (words[0] == candidate.name) shape = &candidate;
    }
    if (shape == nullptr) return fail("unknown command '" + words[0] + "'");
    const std::size_t arguments = words.size() - 1;
    if (arguments < shape->minArguments || arguments > shape->maxArguments) {
        return fail("wrong number of arguments: " + std::string(shape->usage));
    }
    bool ok = true;
    if (words[0] == "page") {
        ok = page(words);
    } else if (words[0] == "pattern") {
        ok = pattern(words);
    } else if (words[0] == "fill") {
        ok = fill(words);
    } else {
        static const char* const spanNames[] = {"X", "Y", "LEN"};
        static const char* const rectNames[] = {"X", "Y", "W", "H"};
        static const char* const lineNames[] = {"X0", "Y0", "X1", "Y1"};
        DrawCommand command{DrawCommand::Kind::hspan, 0, 0, 0, 0, 0, nullptr};
        std::uint16_t values[4] = {};
        const bool isSpan = words[0] == "hspan" || words[0] == "vline";
        const std::size_t count = isSpan ? 3 : 4;
        const char* const* names = isSpan ? spanNames : words[0] == "rect" ? rectNames : lineNames;
        ok = coordinates(words, 1, count, names, values) &&
             colour(words[1 + count], &command.colour);
        if (ok) {
            command.kind = words[0] == "hspan"   ? DrawCommand::Kind::hspan
                           : words[0] == "vline" ? DrawCommand::Kind::vline
                           : words[0] == "rect"  ? DrawCommand::Kind::rect
                                                 : DrawCommand::Kind::line;
            command.a = values[0], command.b = values[1], command.c = values[2],
            command.d = values[3];
            if (command.kind == DrawCommand::Kind::line) {
                const auto dx =
                    command.a > command.c ? command.a - command.c : command.c - command.a;
                const auto dy =
                    command.b > command.d ? command.b - command.d : command.d - command.b;
                if (dx > static_cast<int>(kMaxLineExtent) ||
                    dy > static_cast<int>(kMaxLineExtent)) {
                    ok = fail("the line's extent exceeds " + std::to_string(kMaxLineExtent) +
                              " dots");
                }
            }
            if (ok) script_.commands.push_back(std::move(command));
        }
    }
    anyCommand_ = true;
    return ok;
}

}  // namespace

std::optional<DrawScript> parseDrawScript(const std::string& path, const std::string& text,
                                          const ScriptLimits& limits, std::string* error) {
    ScriptParser parser(path, limits);
    // Editors such as Windows Notepad begin a UTF-8 file with a byte-order mark.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const std::size_t start = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    std::istringstream lines(text.substr(start));
    std::size_t number = 0;
    for (std::string line; std::getline(lines, line);) {
        if (!parser.parseLine(line, ++number, error)) return std::nullopt;
    }
    return parser.take();
}

std::optional<DrawScript> readDrawScript(const std::string& path, const ScriptLimits& limits,
                                         std::string* error) {
    std::string text;
    std::string reason;
    if (!readWholeFile(path, &text, &reason)) {
        *error = oneLine(path + ": cannot read the script: " + reason);
        return std::nullopt;
    }
    return parseDrawScript(path, text, limits, error);
}

}  // namespace host
