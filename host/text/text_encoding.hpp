// How the text job turns Unicode text into printer bytes: UTF-8 decoding, and for each
// character the plain byte or ESC/P sequence that prints it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The character setup every text stream starts with and the sequences return to: the USA
// set (ESC R 0) and the italic character table (ESC t 0), so that the plain bytes the job
// sends are exactly ASCII.
constexpr std::uint8_t kSelectUsa[] = {0x1B, 0x52, 0x00};
constexpr std::uint8_t kSelectItalicTable[] = {0x1B, 0x74, 0x00};

// ESC R sets whose characters the job uses: 1 (France) to 11 (Spain II). Latin America (12)
// adds nothing Spain II lacks, Korea's table entries (13) overlap the graphic characters'
// and Legal's (64) lie past the width table.
constexpr int kFirstNationalSet = 1;
constexpr int kLastNationalSet = 11;
constexpr std::uint8_t kNationalCodes[12] = {0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D,
                                             0x5E, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};

// Appends the bytes that print `code`:
// - ASCII 0x20-0x7E: the byte itself;
// - a character of an ESC R set: ESC R n c ESC R 0 (the lowest set n holding it);
// - a character of code page 437's upper half: ESC t 1 c ESC t 0;
// - typographic quotes, dashes, the ellipsis and the no-break space: ASCII stand-ins.
// Returns false and appends nothing when no printer character holds `code`.
bool encodeCharacter(char32_t code, std::vector<std::uint8_t>* bytes);

// Decodes strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF). On an invalid
// sequence returns false and sets `badOffset` to the offset of its first byte.
bool decodeUtf8(std::string_view text, std::u32string* out, std::size_t* badOffset);

// "U+00E9 'é'" for messages.
std::string describeCharacter(char32_t code);

}  // namespace host
