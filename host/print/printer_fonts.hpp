// The printer's own fonts as a PDF's text is set in them: the pitches and the proportional
// face an ESC/P printer selects by command, how wide a run prints in each, and the commands
// that move from one choice to the next.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// One way of printing a run of text.
struct FontChoice {
    bool proportional = false;
    // Fixed pitch: characters an inch, 10, 12, 15, 17 (condensed 10: 17.1) or 20 (condensed
    // 12). Not used when proportional.
    int pitch = 10;
    bool bold = false;
    bool italic = false;
    bool doubleWidth = false;
    // Draft rather than letter quality (ESC x 0): blanks that only carry an underline print
    // three times as fast so. Only changed on printers that have ESC x.
    bool draft = false;
    // Twice as tall up from the baseline (ESC w 1), as wide as it was: 24-pin printers.
    bool doubleHeight = false;

    bool operator==(const FontChoice&) const = default;
};

// What a printer offers: the pitches in the order they are tried (widest first; 15 an inch
// only on 24-pin printers, which have ESC g) and whether a width table gives it the
// proportional face.
std::vector<int> printerPitches(int pins);

// Whether a printer of `pins` pins has ESC w, double height: the 24-pin ones.
bool printerHasDoubleHeight(int pins);

// The width of one character at a fixed `pitch` in inches, double width included.
double fixedCharacterInches(const FontChoice& font);

// Bold and italic from a PDF font's name ("Helvetica-BoldOblique", "TimesNewRoman,Italic",
// "NimbusMonoPS-Bold"); whether it is a typewriter face (Courier, "Mono").
struct FontLooks {
    bool bold = false;
    bool italic = false;
    bool monospaced = false;
};
FontLooks fontLooks(const std::string& name);

// How far below the baseline a face's descenders reach, as a share of its size: poppler's
// box ends there, and the baseline is what the printer lines up.
double descentShare(const std::string& name);

// The commands that change the printer from `from` to `to` (nothing when they are equal).
void appendFontChange(const FontChoice& from, const FontChoice& to,
                      std::vector<std::uint8_t>* bytes);

}  // namespace host
