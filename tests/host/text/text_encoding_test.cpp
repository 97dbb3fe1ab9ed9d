// Characters to printer bytes, UTF-8 decoding, and the shipped width table's agreement with
// the character sets the text job uses.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/text/text_encoding.hpp"
#include "tests/support/module_host.hpp"

namespace {

using testing_support::toHex;
using Bytes = std::vector<std::uint8_t>;

std::string encoded(char32_t code) {
    Bytes bytes;
    return host::encodeCharacter(code, &bytes) ? toHex(bytes) : "none";
}

TEST(EncodeCharacter, PicksPlainBytesNationalSetsGraphicsOrNothing) {
    const struct {
        char32_t code;
        const char* bytes;
    } cases[] = {
        {U'A', "41"},
        {U'~', "7e"},
        {U'é', "1b 52 01 7b 1b 52 00"},  // France, the lowest set holding it
        {U'Ä', "1b 52 02 5b 1b 52 00"},  // Germany
        {U'ß', "1b 52 02 7e 1b 52 00"},
        {U'£', "1b 52 03 23 1b 52 00"},  // United Kingdom
        {U'Å', "1b 52 04 5d 1b 52 00"},  // Denmark I
        {U'¤', "1b 52 05 24 1b 52 00"},  // Sweden
        {U'ò', "1b 52 06 7c 1b 52 00"},  // Italy
        {U'ñ', "1b 52 07 7c 1b 52 00"},  // Spain I
        {U'¥', "1b 52 08 5c 1b 52 00"},  // Japan
        {U'ú', "1b 52 0b 7e 1b 52 00"},  // Spain II, not Latin America
        {U'Ç', "1b 74 01 80 1b 74 00"},  // code page 437 only
        {U'─', "1b 74 01 c4 1b 74 00"},
        {U'■', "1b 74 01 fe 1b 74 00"},
        {U'…', "2e 2e 2e"},
        {U'“', "22"},
        {0x00A0, "20"},
        {U'™', "none"},
        {U'€', "none"},
        {0x7F, "none"},
        {0x09, "none"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encoded(c.code), c.bytes) << host::describeCharacter(c.code);
    }
}

TEST(DecodeUtf8, AcceptsOnlyWellFormedSequences) {
    const struct {
        const char* text;
        std::size_t bad;  // npos: valid
        std::u32string decoded;
    } cases[] = {
        {"a\xC3\xA9\xE2\x94\x80\xF0\x9F\x98\x80", std::string::npos, U"aé─\U0001F600"},
        {"ab\x80", 2, U""},            // a lone continuation byte
        {"\xC0\xAF", 0, U""},          // overlong
        {"x\xE2\x94", 1, U""},         // cut short
        {"\xED\xB0\x80", 0, U""},      // a surrogate
        {"\xF4\x90\x80\x80", 0, U""},  // past U+10FFFF
        {"\xFF", 0, U""},
    };
    for (const auto& c : cases) {
        std::u32string decoded;
        std::size_t bad = std::string::npos;
        const bool valid = host::decodeUtf8(c.text, &decoded, &bad);
        EXPECT_EQ(valid, c.bad == std::string::npos) << c.text;
        EXPECT_EQ(bad, c.bad) << c.text;
        if (valid) {
            EXPECT_EQ(decoded, c.decoded);
        }
    }
}

// Every national character the job sends has an entry of its own (between the plain bytes'
// and the graphic characters' entries), and where code page 437 holds the same character,
// both entries come from the same glyph, so a set that the table and the job number
// differently shows up as a different width.
TEST(WidthTable, NationalEntriesAreTheirCharactersOwn) {
    std::ifstream file(std::string(PINPRINT_SOURCE_DIR) + "/profiles/lq-roman.widths",
                       std::ios::binary);
    const Bytes table{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_EQ(table.size(), 0x16Eu);
    for (const std::uint8_t width : table) EXPECT_GT(width, 0);
    EXPECT_GT(table['W' - 0x20], table['i' - 0x20]);

    auto nationalIndex = [](char32_t code) {
        Bytes bytes;
        if (!host::encodeCharacter(code, &bytes) || bytes.size() != 7 || bytes[1] != 0x52)
            return -1;
        int k = 0;
        while (host::kNationalCodes[k] != bytes[3]) ++k;
        return 0x53 + 12 * bytes[2] + k;
    };
    for (char32_t code = 0xA0; code < 0x2600; ++code) {
        const int index = nationalIndex(code);
        if (index < 0) continue;
        EXPECT_GE(index, 0x5F) << host::describeCharacter(code);
        EXPECT_LT(index, 0xEE) << host::describeCharacter(code);
    }
    const struct {
        char32_t code;
        std::uint8_t graphic;  // its code page 437 byte
    } both[] = {
        {U'é', 0x82}, {U'ä', 0x84}, {U'Ä', 0x8E}, {U'ö', 0x94}, {U'Ö', 0x99}, {U'ü', 0x81},
        {U'Ü', 0x9A}, {U'Å', 0x8F}, {U'å', 0x86}, {U'Æ', 0x92}, {U'æ', 0x91}, {U'ñ', 0xA4},
        {U'Ñ', 0xA5}, {U'£', 0x9C}, {U'¥', 0x9D}, {U'₧', 0x9E}, {U'à', 0x85}, {U'ç', 0x87},
        {U'è', 0x8A}, {U'ù', 0x97}, {U'ò', 0x95}, {U'ì', 0x8D}, {U'á', 0xA0}, {U'í', 0xA1},
        {U'ó', 0xA2}, {U'ú', 0xA3}, {U'É', 0x90}, {U'ß', 0xE1}, {U'°', 0xF8}, {U'¿', 0xA8},
        {U'¡', 0xAD},
    };
    for (const auto& c : both) {
        const int index = nationalIndex(c.code);
        ASSERT_GE(index, 0) << host::describeCharacter(c.code);
        EXPECT_EQ(table[index], table[c.graphic + 0x6E]) << host::describeCharacter(c.code);
    }
}

}  // namespace
