// What an ESC/P printer remembers between commands: the head's position across the line,
// the character settings, the colour, tab stops, and the units of the ESC/P2 commands.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "preview/units.hpp"

namespace preview {

// Which printers' units the stream is read in: 24 pins or more, or fewer (the 9-pin ones).
enum class Family { NinePin, TwentyFourPin };

// Colour values: bit i selects plane i (yellow, magenta, cyan, black).
constexpr unsigned kYellowBit = 1u << 0;
constexpr unsigned kMagentaBit = 1u << 1;
constexpr unsigned kCyanBit = 1u << 2;
constexpr unsigned kBlackBit = 1u << 3;

// Character tables of ESC t: 0 italic characters in the upper half, 1 code page 437.
constexpr int kItalicTable = 0;
constexpr int kGraphicsTable = 1;

// A printer keeps at most this many tab stops (ESC D) and vertical tabs (ESC B).
constexpr std::size_t kMostTabStops = 32;
constexpr std::size_t kMostVerticalTabs = 16;

struct PrinterState {
    Units x = 0;  // the head across the paper, from the origin
    Units leftMargin = 0;

    Units lineSpacing = inchOver(6);

    // Characters.
    int pitch = 10;  // characters an inch in fixed pitch: 10, 12 or 15
    bool proportional = false;
    bool condensed = false;
    bool doubleWidth = false;             // ESC W 1
    bool doubleWidthLine = false;         // SO: until the line ends
    bool doubleHeight = false;            // ESC w 1: twice as tall, on the same baseline
    std::uint32_t extraSpace = 0;         // ESC SP n: n/120 inch in draft, n/180 in letter quality
    std::optional<Units> characterPitch;  // ESC c: a fixed pitch in 1/360 inch
    bool letterQuality = true;            // ESC x: 24-pin printers start in letter quality
    bool bold = false;                    // ESC E
    bool doubleStrike = false;            // ESC G
    bool italic = false;                  // ESC 4
    bool underline = false;               // ESC -
    int nationalSet = 0;                  // ESC R
    int characterTable = kGraphicsTable;  // ESC t
    bool upperControlsPrint = false;      // ESC 6: 0x80-0x9F print in the italic table
    Units lastCharacterWidth = 0;         // what BS takes back

    unsigned colour = kBlackBit;  // the planes ESC r selected
    bool unidirectional = false;  // ESC U 1: every pass left to right, the head back between

    std::vector<Units> tabStops;      // from the left margin, ascending
    std::vector<Units> verticalTabs;  // from the top of the page, ascending

    std::array<std::uint8_t, 4> bitImageModes = {0, 1, 2, 3};  // of ESC K, L, Y, Z (ESC ?)

    // ESC ( U: the units of ESC ( V / v, ESC ( C, ESC $ and ESC \ once a stream sets them.
    std::optional<Units> unitVertical;
    std::optional<Units> unitHorizontal;
    std::optional<Units> unitPage;
    std::optional<Units> lastRasterRow;  // the row pitch of the last ESC . band
};

// The state after power-on or ESC @; the head's position stays.
void resetPrinter(PrinterState& state, Family family);

// ESC J, ESC 3 and ESC j count n/216 inch on 9-pin printers and n/180 on 24-pin ones;
// ESC A n/72 or n/60.
Units feedUnit(Family family);
Units lineSpacingUnit(Family family);

// The extra space ESC SP adds to every character.
Units extraSpace(const PrinterState& state, Family family);
// The fixed pitch's character width: ESC c, or the pitch, condensed by SI where it can be.
Units pitchWidth(const PrinterState& state);
// How far a fixed-pitch character moves the head: the pitch (or ESC c), condensed, ESC SP
// and double width counted.
Units fixedAdvance(const PrinterState& state, Family family);
// The width of one column of ESC D tab stops, ESC l and ESC Q margins: the fixed advance,
// or 1/10 inch in proportional printing.
Units columnWidth(const PrinterState& state, Family family);

}  // namespace preview
