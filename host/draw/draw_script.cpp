/*
 * Parses a draw script, line by line, into the list of commands that a page later draws. Each line
 * is cut into words and its command name and argument count are checked; then a handler for that
 * command reads the numbers and either appends a drawing command, defines a pattern or sets the
 * page size. The first fault ends the parse with a message naming the path and line, and no
 * partial script is returned. Patterns must be defined above the fills that use them.
 */
#include "host/draw/draw_script.hpp"

#include <map>
#include <sstream>
#include <string_view>

#include "host/draw/script_numbers.hpp"
#include "host/runtime/one_line.hpp"
#include "host/runtime/whole_file.hpp"

namespace host {

namespace {

// The argument counts leave out the command's own name.
struct CommandShape {
    const char* name;
    std::size_t minArguments;
    std::size_t maxArguments;
    const char* usage;
};

// A range cannot say everything: `fill` with 7 arguments passes here and is refused by its
// handler. `pattern` has no upper count because its HEX may be spread over many words.
constexpr CommandShape kShapes[] = {
    {"page", 2, 2, "page W H"},
    {"hspan", 4, 4, "hspan X Y LEN COLOUR"},
    {"vline", 4, 4, "vline X Y LEN COLOUR"},
    {"rect", 5, 5, "rect X Y W H COLOUR"},
    {"line", 5, 5, "line X0 Y0 X1 Y1 COLOUR"},
    {"pattern", 4, SIZE_MAX, "pattern NAME W H HEX"},
    {"fill", 6, 8, "fill X Y W H COLOUR NAME [ROW BIT]"},
};

// Serves one script: parseLine is called for the lines in order, then take() once, as it moves the
// script out. The limits are held by reference and must outlive the parser.
class ScriptParser {
  public:
    ScriptParser(const std::string& path, const ScriptLimits& limits) : limits_(limits) {
        // The size set here stands unless a `page` command replaces it.
        script_.path = path;
        script_.width = limits.maxWidth;
        script_.height = limits.defaultHeight;
    }

    bool parseLine(const std::string& line, std::size_t number, std::string* error);
    DrawScript take() { return std::move(script_); }

  private:
    // Returns false in each case, so that a handler can report and leave in one statement. It
    // writes through `error_`, which parseLine sets before it calls a handler.
    bool fail(const std::string& message) {
        // The message quotes the script's words, which may hold any byte.
        *error_ = oneLine(script_.path + ":" + std::to_string(lineNumber_) + ": " + message);
        return false;
    }
    // `what` is the argument's name as the usage line spells it, put before the reason so that the
    // message says which number is wrong.
    bool number(const std::string& word, const char* what, std::uint32_t max, std::uint32_t* out) {
        std::string why;
        if (!parseScriptNumber(word, max, out, &why)) return fail(std::string(what) + " " + why);
        return true;
    }
    bool coordinates(const std::vector<std::string>& words, std::size_t first, std::size_t count,
                     const char* const* names, std::uint16_t* out);
    bool colour(const std::string& word, std::uint16_t* out);
    bool checkShape(const std::vector<std::string>& words);
    bool page(const std::vector<std::string>& words);
    bool pattern(const std::vector<std::string>& words);
    bool fill(const std::vector<std::string>& words);
    bool span(const std::vector<std::string>& words);
    bool rect(const std::vector<std::string>& words);
    bool line(const std::vector<std::string>& words);

    const ScriptLimits& limits_;
    DrawScript script_;
    // Shared with the fills that use them: a command keeps its pattern alive after the parser is
    // gone, or after the name is defined again.
    std::map<std::string, std::shared_ptr<const Pattern>> patterns_;
    bool anyCommand_ = false;
    std::size_t lineNumber_ = 0;
    std::string* error_ = nullptr;
};

bool ScriptParser::coordinates(const std::vector<std::string>& words, std::size_t first,
                               std::size_t count, const char* const* names, std::uint16_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t value;
        // Positions are held to 16 bits only, not to the page: what lies outside the drawing area
        // is clipped when the page is drawn.
        if (!number(words[first + i], names[i], 0xFFFF, &value)) return false;
        out[i] = static_cast<std::uint16_t>(value);
    }
    return true;
}

bool ScriptParser::colour(const std::string& word, std::uint16_t* out) {
    std::uint32_t value;
    // Colours are 4 bits wide, hence 15.
    if (!number(word, "COLOUR", 15, &value)) return false;
    *out = static_cast<std::uint16_t>(value);
    return true;
}

bool ScriptParser::page(const std::vector<std::string>& words) {
    // parseLine sets the flag after a handler returns, so the first `page` does not trip over
    // itself. A `pattern` before it counts as a command too, though it draws nothing.
    if (anyCommand_) return fail("page must be the first command and appear once");
    std::uint32_t width, height;
    if (!number(words[1], "W", limits_.maxWidth, &width) ||
        !number(words[2], "H", 0xFFFF, &height)) {
        return false;
    }
    if (width == 0) return fail("W must be at least 1");
    if (height == 0) return fail("H must be at least 1");
    // Rounded up to whole passes as DrawPage does, so the limit applies to the rows really drawn:
    // H 100 with 24 pins makes (100 + 23) / 24 * 24 = 120. An H under the limit can therefore
    // still be refused.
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
    // Each row starts on a new byte: a pattern 10 dots wide and 3 high takes 2 bytes a row, 6 in
    // all. The size is checked before any HEX is decoded.
    const std::uint64_t bytes = std::uint64_t{(width + 7) / 8} * height;
    if (bytes > kMaxPatternBytes) {
        return fail("pattern " + defined->name + " holds " + std::to_string(bytes) +
                    " bytes, more than " + std::to_string(kMaxPatternBytes));
    }
    std::string hex;
    // HEX may be broken by spaces anywhere, even between the two digits of a byte, as the words
    // are joined before they are decoded.
    for (std::size_t i = 4; i < words.size(); ++i) hex += words[i];
    std::string why;
    if (!parseHexBytes(hex, &defined->bits, &why)) return fail("HEX " + why);
    // The size must match exactly, because the bits are copied to host memory by their own length,
    // while the descriptor gives only width and height.
    if (defined->bits.size() != bytes) {
        return fail("pattern " + defined->name + " of " + std::to_string(width) + " x " +
                    std::to_string(height) + " dots needs " + std::to_string(bytes) +
                    " bytes of HEX, not " + std::to_string(defined->bits.size()));
    }
    defined->width = static_cast<std::uint16_t>(width);
    defined->height = static_cast<std::uint16_t>(height);
    // Defining a name again replaces the entry for later fills; earlier ones hold on to the
    // pattern they found. std::move is only a cast here, so the name can still be read as the key.
    patterns_[defined->name] = std::move(defined);
    return true;
}

bool ScriptParser::fill(const std::vector<std::string>& words) {
    static const char* const names[] = {"X", "Y", "W", "H"};
    DrawCommand command;
    command.kind = DrawCommand::Kind::fill;
    std::uint16_t values[4];
    if (!coordinates(words, 1, 4, names, values) || !colour(words[5], &command.colour)) {
        return false;
    }
    const auto found = patterns_.find(words[6]);
    if (found == patterns_.end()) return fail("pattern " + words[6] + " is not defined");
    command.pattern = found->second;
    // Eight words are the command and 7 arguments: a ROW without its BIT.
    if (words.size() == 8) return fail("fill takes both ROW and BIT or neither");
    if (words.size() == 9) {
        std::uint32_t row, bit;
        // ROW and BIT must lie inside the pattern, so they run from 0 to its height or width less
        // 1. Neither limit can wrap below 0, since pattern() refuses a size of 0.
        if (!number(words[7], "ROW", command.pattern->height - 1u, &row) ||
            !number(words[8], "BIT", command.pattern->width - 1u, &bit)) {
            return false;
        }
        command.startRow = static_cast<std::uint16_t>(row);
        command.startBit = static_cast<std::uint16_t>(bit);
    }
    command.x = values[0], command.y = values[1];
    command.width = values[2], command.height = values[3];
    script_.commands.push_back(std::move(command));
    return true;
}

bool ScriptParser::span(const std::vector<std::string>& words) {
    static const char* const names[] = {"X", "Y", "LEN"};
    DrawCommand command;
    // Both spans take a start point and a length; only the direction differs, and DrawPage picks
    // it from the kind.
    command.kind = words[0] == "hspan" ? DrawCommand::Kind::hspan : DrawCommand::Kind::vline;
    std::uint16_t values[3];
    if (!coordinates(words, 1, 3, names, values) || !colour(words[4], &command.colour)) {
        return false;
    }
    command.x = values[0], command.y = values[1], command.length = values[2];
    script_.commands.push_back(std::move(command));
    return true;
}

// A W or H of 0 is accepted: the command is stored, and clipping then finds nothing of it to draw.
bool ScriptParser::rect(const std::vector<std::string>& words) {
    static const char* const names[] = {"X", "Y", "W", "H"};
    DrawCommand command;
    command.kind = DrawCommand::Kind::rect;
    std::uint16_t values[4];
    if (!coordinates(words, 1, 4, names, values) || !colour(words[5], &command.colour)) {
        return false;
    }
    command.x = values[0], command.y = values[1];
    command.width = values[2], command.height = values[3];
    script_.commands.push_back(std::move(command));
    return true;
}

bool ScriptParser::line(const std::vector<std::string>& words) {
    static const char* const names[] = {"X0", "Y0", "X1", "Y1"};
    DrawCommand command;
    command.kind = DrawCommand::Kind::line;
    std::uint16_t values[4];
    if (!coordinates(words, 1, 4, names, values) || !colour(words[5], &command.colour)) {
        return false;
    }
    command.x = values[0], command.y = values[1];
    command.endX = values[2], command.endY = values[3];
    // The larger value comes first, so neither difference is negative. Each direction is held to
    // the limit by itself, not the line's length: from (10, 50) to (30, 20) the two extents are 20
    // and 30. Lines are the one kind DrawPage sends on unclipped, so nothing after this shortens
    // them.
    const auto dx = command.x > command.endX ? command.x - command.endX : command.endX - command.x;
    const auto dy = command.y > command.endY ? command.y - command.endY : command.endY - command.y;
    if (dx > static_cast<int>(kMaxLineExtent) || dy > static_cast<int>(kMaxLineExtent)) {
        return fail("the line's extent exceeds " + std::to_string(kMaxLineExtent) + " dots");
    }
    script_.commands.push_back(std::move(command));
    return true;
}

// The command is known and has a number of arguments it takes.
bool ScriptParser::checkShape(const std::vector<std::string>& words) {
    // The handlers index `words` without looking at its size, so this check has to come before
    // them.
    const CommandShape* shape = nullptr;
    for (const CommandShape& candidate : kShapes) {
        if (words[0] == candidate.name) shape = &candidate;
    }
    if (shape == nullptr) return fail("unknown command '" + words[0] + "'");
    const std::size_t arguments = words.size() - 1;
    if (arguments < shape->minArguments || arguments > shape->maxArguments) {
        return fail("wrong number of arguments: " + std::string(shape->usage));
    }
    return true;
}

// The words of a line, up to its comment.
std::vector<std::string> wordsOf(const std::string& raw) {
    // With no `#`, find gives npos and substr keeps the whole line. A `#` ends the line even in
    // the middle of a word. Splitting at white space also drops the carriage return of a Windows
    // line ending.
    std::istringstream stream(raw.substr(0, raw.find('#')));
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

bool ScriptParser::parseLine(const std::string& raw, std::size_t number, std::string* error) {
    lineNumber_ = number;
    error_ = error;
    const std::vector<std::string> words = wordsOf(raw);
    // Blank and comment lines leave `anyCommand_` alone, so they may stand above `page`.
    if (words.empty()) return true;
    if (!checkShape(words)) return false;
    const std::string& name = words[0];
    // The last branch takes no name check: checkShape has refused unknown names, so only `line` is
    // left.
    const bool ok = name == "page"                       ? page(words)
                    : name == "pattern"                  ? pattern(words)
                    : name == "fill"                     ? fill(words)
                    : name == "hspan" || name == "vline" ? span(words)
                    : name == "rect"                     ? rect(words)
                                                         : line(words);
    anyCommand_ = true;
    return ok;
}

}  // namespace

std::optional<DrawScript> parseDrawScript(const std::string& path, const std::string& text,
                                          const ScriptLimits& limits, std::string* error) {
    ScriptParser parser(path, limits);
    // Editors such as Windows Notepad begin a UTF-8 file with a byte-order mark.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Left in place, the mark would stick to the first word and make it an unknown command.
    const std::size_t start = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    std::istringstream lines(text.substr(start));
    std::size_t number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Blank and comment lines are counted too, from 1, so the number in a message is the one
        // an editor shows.
        if (!parser.parseLine(line, ++number, error)) return std::nullopt;
    }
    return parser.take();
}

std::optional<DrawScript> readDrawScript(const std::string& path, const ScriptLimits& limits,
                                         std::string* error) {
    std::string text;
    std::string reason;
    // A file that cannot be read is reported without a line number, as no line was reached.
    if (!readWholeFile(path, &text, &reason)) {
        *error = oneLine(path + ": cannot read the script: " + reason);
        return std::nullopt;
    }
    return parseDrawScript(path, text, limits, error);
}

}  // namespace host
