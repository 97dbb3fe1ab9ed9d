/*
 * Turns a printed byte into its Unicode character, slant and width-table entry. characterOf sorts
 * the byte by range: the lower half goes to lowerHalf, the upper half either to kCodePage437 or,
 * less 0x80, through lowerHalf as italics. lowerHalf swaps the national code positions through
 * findSet and works out the matching width entry. The tables are constant and no state is kept, so
 * calls may come in any order.
 */
#include "preview/character_sets.hpp"

#include <array>

namespace preview {

namespace {

// The twelve code positions where the ESC R sets differ.
constexpr std::array<std::uint8_t, 12> kNationalCodes = {0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D,
                                                         0x5E, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};

// characters[k] replaces the byte kNationalCodes[k], so both arrays must keep the same order.
struct NationalSet {
    int number;
    std::array<char32_t, 12> characters;
};

// The USA set must stay first, because findSet falls back to entry 0. Rows are found by number,
// not by index: set 64 sits at index 14.
constexpr NationalSet kNationalSets[] = {
    {0, {U'#', U'$', U'@', U'[', U'\\', U']', U'^', U'`', U'{', U'|', U'}', U'~'}},   // USA
    {1, {U'#', U'$', U'à', U'°', U'ç', U'§', U'^', U'`', U'é', U'ù', U'è', U'¨'}},    // France
    {2, {U'#', U'$', U'§', U'Ä', U'Ö', U'Ü', U'^', U'`', U'ä', U'ö', U'ü', U'ß'}},    // Germany
    {3, {U'£', U'$', U'@', U'[', U'\\', U']', U'^', U'`', U'{', U'|', U'}', U'~'}},   // UK
    {4, {U'#', U'$', U'@', U'Æ', U'Ø', U'Å', U'^', U'`', U'æ', U'ø', U'å', U'~'}},    // Denmark I
    {5, {U'#', U'¤', U'É', U'Ä', U'Ö', U'Å', U'Ü', U'é', U'ä', U'ö', U'å', U'ü'}},    // Sweden
    {6, {U'#', U'$', U'@', U'°', U'\\', U'é', U'^', U'ù', U'à', U'ò', U'è', U'ì'}},   // Italy
    {7, {U'₧', U'$', U'@', U'¡', U'Ñ', U'¿', U'^', U'`', U'¨', U'ñ', U'}', U'~'}},    // Spain I
    {8, {U'#', U'$', U'@', U'[', U'¥', U']', U'^', U'`', U'{', U'|', U'}', U'~'}},    // Japan
    {9, {U'#', U'¤', U'É', U'Æ', U'Ø', U'Å', U'Ü', U'é', U'æ', U'ø', U'å', U'ü'}},    // Norway
    {10, {U'#', U'$', U'É', U'Æ', U'Ø', U'Å', U'Ü', U'é', U'æ', U'ø', U'å', U'ü'}},   // Denmark II
    {11, {U'#', U'$', U'á', U'¡', U'Ñ', U'¿', U'é', U'`', U'í', U'ñ', U'ó', U'ú'}},   // Spain II
    {12, {U'#', U'$', U'á', U'¡', U'Ñ', U'¿', U'é', U'ü', U'í', U'ñ', U'ó', U'ú'}},   // Latin Am.
    {13, {U'#', U'$', U'@', U'[', U'₩', U']', U'^', U'`', U'{', U'|', U'}', U'~'}},   // Korea
    {64, {U'#', U'$', U'§', U'°', U'\'', U'"', U'¶', U'`', U'©', U'®', U'†', U'™'}},  // Legal
};

// Code page 437, 0x80 to 0xFF.
constexpr char32_t kCodePage437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Width table layout: ASCII 0x20-0x7E from entry 0; national set n (1-12), position k at
// 0x53 + 12n + k; code page 437's upper half from 0xEE.
constexpr int kNationalEntries = 0x53;
constexpr int kGraphicsEntries = 0xEE;
// Sets above this number (13 and 64) have no entries of their own in the width table.
constexpr int kLastTableSet = 12;

// Never returns null: a number without a row, such as 20, gets the USA set.
const NationalSet* findSet(int number) {
    for (const NationalSet& set : kNationalSets) {
        if (set.number == number) return &set;
    }
    return &kNationalSets[0];
}

// A character of the lower half, 0x20-0x7E.
PrintedCharacter lowerHalf(std::uint8_t byte, int nationalSet, bool italic) {
    // With set 2, byte 0x5B matches at k = 3 and prints Ä with entry 0x53 + 12 * 2 + 3 = 110.
    for (std::size_t k = 0; k < kNationalCodes.size(); ++k) {
        if (byte != kNationalCodes[k]) continue;
        const NationalSet* set = findSet(nationalSet);
        // A position the set leaves as ASCII keeps its ASCII entry: '$' in set 2 gets 0x24 - 0x20
        // = 4.
        if (set->number == 0 || set->characters[k] == byte) break;
        // The won sign of set 13 gets -1, as the layout has no place for it.
        const int index = set->number <= kLastTableSet
                              ? kNationalEntries + 12 * set->number + static_cast<int>(k)
                              : -1;
        return {set->characters[k], italic, index};
    }
    return {byte, italic, byte - 0x20};
}

}  // namespace

std::optional<PrintedCharacter> characterOf(std::uint8_t byte, int nationalSet, int table) {
    if (byte < 0x20 || byte == 0x7F) return std::nullopt;
    if (byte < 0x80) return lowerHalf(byte, nationalSet, false);
    // This test comes before the one for 0xFF, which code page 437 prints as 0x00A0.
    if (table != 0)
        return PrintedCharacter{kCodePage437[byte - 0x80], false, kGraphicsEntries + byte - 0x80};
    // 0x80-0x9F are the upper control codes, handled as controls; 0xFF is the italic DEL.
    if (byte < 0xA0 || byte == 0xFF) return std::nullopt;
    // 0xDB becomes 0x5B, so the national set applies to italics too and the upright character's
    // width entry is reused.
    return lowerHalf(static_cast<std::uint8_t>(byte - 0x80), nationalSet, true);
}

}  // namespace preview
