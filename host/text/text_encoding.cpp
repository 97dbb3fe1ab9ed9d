#include "host/text/text_encoding.hpp"

#include <cstdio>

namespace host {

namespace {

// What each ESC R set prints at the twelve national code positions (kNationalCodes), for the
// sets the job uses. scripts/make_width_table.py gives the width table the same sets.
constexpr char32_t kNationalSets[kLastNationalSet][12] = {
    {U'#', U'$', U'à', U'°', U'ç', U'§', U'^', U'`', U'é', U'ù', U'è', U'¨'},   // 1 France
    {U'#', U'$', U'§', U'Ä', U'Ö', U'Ü', U'^', U'`', U'ä', U'ö', U'ü', U'ß'},   // 2 Germany
    {U'£', U'$', U'@', U'[', U'\\', U']', U'^', U'`', U'{', U'|', U'}', U'~'},  // 3 UK
    {U'#', U'$', U'@', U'Æ', U'Ø', U'Å', U'^', U'`', U'æ', U'ø', U'å', U'~'},   // 4 Denmark I
    {U'#', U'¤', U'É', U'Ä', U'Ö', U'Å', U'Ü', U'é', U'ä', U'ö', U'å', U'ü'},   // 5 Sweden
    {U'#', U'$', U'@', U'°', U'\\', U'é', U'^', U'ù', U'à', U'ò', U'è', U'ì'},  // 6 Italy
    {U'₧', U'$', U'@', U'¡', U'Ñ', U'¿', U'^', U'`', U'¨', U'ñ', U'}', U'~'},   // 7 Spain I
    {U'#', U'$', U'@', U'[', U'¥', U']', U'^', U'`', U'{', U'|', U'}', U'~'},   // 8 Japan
    {U'#', U'¤', U'É', U'Æ', U'Ø', U'Å', U'Ü', U'é', U'æ', U'ø', U'å', U'ü'},   // 9 Norway
    {U'#', U'$', U'É', U'Æ', U'Ø', U'Å', U'Ü', U'é', U'æ', U'ø', U'å', U'ü'},   // 10 Denmark II
    {U'#', U'$', U'á', U'¡', U'Ñ', U'¿', U'é', U'`', U'í', U'ñ', U'ó', U'ú'},   // 11 Spain II
};

// Code page 437, bytes 0x80-0xFE (0xFF is a no-break space, sent as a plain space).
constexpr char32_t kGraphicTable[0x7F] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0,          // F8
};
constexpr std::uint8_t kFirstGraphic = 0x80;
constexpr std::uint8_t kGraphicTableNumber = 1;  // ESC t 1: the PC437 graphics table

// Typographic characters that print well enough as ASCII.
struct StandIn {
    char32_t code;
    const char* ascii;
};
// Looked up last, after the sets and the graphics table. The no-break space is listed here because
// kGraphicTable stops at 0xFE.
constexpr StandIn kStandIns[] = {
    {0x00A0, " "}, {0x2010, "-"},  {0x2011, "-"},  {0x2012, "-"},  {0x2013, "-"},
    {0x2014, "-"}, {0x2212, "-"},  {0x2018, "'"},  {0x2019, "'"},  {0x201A, "'"},
    {0x201B, "'"}, {0x201C, "\""}, {0x201D, "\""}, {0x201E, "\""}, {0x2026, "..."},
};

// Puts one character byte between a switch and its undo, seven bytes in all: é becomes 1B 52 01 7B
// 1B 52 00. `restore` must be the value the stream starts with, or the plain bytes that follow
// would print from another set.
void appendSequence(std::uint8_t command, std::uint8_t selector, std::uint8_t c,
                    std::uint8_t restore, std::vector<std::uint8_t>* bytes) {
    bytes->insert(bytes->end(), {0x1B, command, selector, c, 0x1B, command, restore});
}

}  // namespace

bool encodeCharacter(char32_t code, std::vector<std::uint8_t>* bytes) {
    // Tested first because the national rows hold ASCII too: '#' is in the France row and would
    // otherwise take seven bytes instead of one.
    if (code >= 0x20 && code <= 0x7E) {
        bytes->push_back(static_cast<std::uint8_t>(code));
        return true;
    }
    // Sets count from 1 and rows from 0, hence `set - 1`. ñ is in sets 7 and 11 and in the
    // graphics table; it goes out from set 7 with code 0x7C.
    for (int set = kFirstNationalSet; set <= kLastNationalSet; ++set) {
        for (std::size_t k = 0; k < 12; ++k) {
            // A set's ASCII characters never get here, so every match is a national one.
            if (kNationalSets[set - 1][k] == code) {
                appendSequence(0x52, static_cast<std::uint8_t>(set), kNationalCodes[k],
                               kSelectUsa[2], bytes);
                return true;
            }
        }
    }
    for (std::size_t i = 0; i < std::size(kGraphicTable); ++i) {
        if (kGraphicTable[i] == code) {
            // The index plus 0x80 is the character's byte: ▒ (U+2592) is entry 49, so 0xB1 is
            // sent.
            appendSequence(0x74, kGraphicTableNumber, static_cast<std::uint8_t>(kFirstGraphic + i),
                           kSelectItalicTable[2], bytes);
            return true;
        }
    }
    for (const StandIn& standIn : kStandIns) {
        if (standIn.code == code) {
            for (const char* c = standIn.ascii; *c != '\0'; ++c) bytes->push_back(*c);
            return true;
        }
    }
    // Control characters and 0x7F end here too, as no table holds them.
    return false;
}

// After a failure `out` still holds the characters decoded before the bad sequence. Empty text
// succeeds with an empty `out`.
bool decodeUtf8(std::string_view text, std::u32string* out, std::size_t* badOffset) {
    out->clear();
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t code = 0;
        char32_t smallest = 0;
        // The lead byte's high bits tell how many bytes follow, and `smallest` is the lowest value
        // that needs that many. A stray continuation byte (0x80 to 0xBF) or a lead from 0xF8 up
        // fits no case and is refused.
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0F, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07, smallest = 0x10000;
        } else {
            *badOffset = i;
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            // The size test comes first, so a sequence cut off by the end of the text is refused
            // without reading past it.
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                *badOffset = i;
                return false;
            }
            // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9, é.
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        // C0 80 would give 0, below the 0x80 that two bytes need, and F4 90 80 80 would give
        // 0x110000, past the last code point.
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            *badOffset = i;
            return false;
        }
        out->push_back(code);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

std::string describeCharacter(char32_t code) {
    // Holds "U+", up to eight hex digits and the ending zero.
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    std::string text = name;
    // Control characters are given by number alone, so that none lands raw in a message.
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return text;
    std::string utf8;
    if (code < 0x80) {
        utf8 += static_cast<char>(code);
    } else if (code < 0x800) {
        utf8 += static_cast<char>(0xC0 | (code >> 6));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // U+20AC splits into 2, 2 and 0x2C, giving E2 82 AC.
        utf8 += static_cast<char>(0xE0 | (code >> 12));
        utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | (code >> 18));
        utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text + " '" + utf8 + "'";
}

}  // namespace host
