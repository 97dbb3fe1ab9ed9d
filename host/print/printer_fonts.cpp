/*
 * Moves an ESC/P printer from one font choice to another by sending commands only for what
 * differs, and supplies the widths, pitches and name matching that a choice is based on. The
 * commands are relative, so `from` must be what the printer is really set to at that point.
 * Condensed is not a field of the choice but follows from pitches 17 and 20. Font names are
 * matched by lower-case substrings.
 */
#include "host/print/printer_fonts.hpp"

#include <algorithm>
#include <cctype>

namespace host {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kCondensedOn = 0x0F;   // SI
constexpr std::uint8_t kCondensedOff = 0x12;  // DC2

std::string lower(const std::string& text) {
    std::string out = text;
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF, which bytes above 0x7F can be.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool has(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The pitch command a fixed pitch needs and whether it is condensed: 17 and 20 an inch
// are 10 and 12 condensed.
std::uint8_t pitchCommand(int pitch) {
    switch (pitch) {
        case 12:
        case 20:
            return 'M';
        case 15:
            return 'g';
        default:
            return 'P';
    }
}

bool condensed(const FontChoice& font) {
    return !font.proportional && (font.pitch == 17 || font.pitch == 20);
}

void appendChange(const FontChoice& from, const FontChoice& to, std::vector<std::uint8_t>* bytes) {
    auto add = [bytes](std::initializer_list<std::uint8_t> command) {
        for (std::uint8_t byte : command) bytes->push_back(byte);
    };
    if (from.proportional != to.proportional) {
        add({kEsc, 'p', static_cast<std::uint8_t>(to.proportional ? 1 : 0)});
    }
    // Leaving proportional sends the pitch even when the number is unchanged, because pitch
    // changes between proportional choices send nothing.
    if (!to.proportional && (from.proportional || from.pitch != to.pitch)) {
        add({kEsc, pitchCommand(to.pitch)});
    }
    // From 10 to 17 the pitch command is P again and SI follows; from 17 to 20 only M goes out, as
    // condensed stays on.
    if (condensed(from) != condensed(to)) add({condensed(to) ? kCondensedOn : kCondensedOff});
    if (from.bold != to.bold) add({kEsc, static_cast<std::uint8_t>(to.bold ? 'E' : 'F')});
    if (from.italic != to.italic) {
        add({kEsc, static_cast<std::uint8_t>(to.italic ? '4' : '5')});
    }
    if (from.doubleWidth != to.doubleWidth) {
        add({kEsc, 'W', static_cast<std::uint8_t>(to.doubleWidth ? 1 : 0)});
    }
    // The argument is inverted here: draft sends 0, letter quality 1.
    if (from.draft != to.draft) add({kEsc, 'x', static_cast<std::uint8_t>(to.draft ? 0 : 1)});
    if (from.doubleHeight != to.doubleHeight) {
        add({kEsc, 'w', static_cast<std::uint8_t>(to.doubleHeight ? 1 : 0)});
    }
}

}  // namespace

std::vector<int> printerPitches(int pins) {
    if (pins >= 24) return {10, 12, 15, 17, 20};
    return {10, 12, 17, 20};
}

bool printerHasDoubleHeight(int pins) {
    return pins >= 24;
}

double fixedCharacterInches(const FontChoice& font) {
    // Condensed 10 an inch is 7/120 in a character (17.1 an inch).
    const double inches = font.pitch == 17 ? 7.0 / 120 : 1.0 / font.pitch;
    return font.doubleWidth ? 2 * inches : inches;
}

FontLooks fontLooks(const std::string& name) {
    const std::string n = lower(name);
    FontLooks looks;
    looks.bold = has(n, "bold") || has(n, "black") || has(n, "heavy") || has(n, "demi") ||
                 has(n, "semibold");
    looks.italic = has(n, "italic") || has(n, "oblique") || has(n, "slanted");
    looks.monospaced =
        has(n, "courier") || has(n, "mono") || has(n, "typewriter") || has(n, "fixed");
    return looks;
}

double descentShare(const std::string& name) {
    const std::string n = lower(name);
    // The standard faces' descenders, from their metrics: Courier 157, Times 217 and
    // Helvetica 207 thousandths of the size.
    if (has(n, "courier") || has(n, "mono")) return 0.157;
    // Tested before "serif", so that a name such as "SansSerif" gets 0.207 and not 0.217.
    if (has(n, "sans")) return 0.207;
    if (has(n, "times") || has(n, "roman") || has(n, "serif")) return 0.217;
    return 0.207;
}

void appendFontChange(const FontChoice& from, const FontChoice& to,
                      std::vector<std::uint8_t>* bytes) {
    if (from == to) return;
    appendChange(from, to, bytes);
}

}  // namespace host
