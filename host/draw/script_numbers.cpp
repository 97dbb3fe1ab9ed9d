/*
 * Reads script words as numbers and hex text as bytes, digit by digit through one shared lookup.
 * Each parser stops at the first bad character with a reason in `why`. A failed number leaves
 * `value` untouched, while failed hex text may leave the bytes before the bad character in
 * `bytes`.
 */
#include "host/draw/script_numbers.hpp"

#include <cctype>

namespace host {

namespace {

int digitValue(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool parseScriptNumber(const std::string& word, std::uint32_t max, std::uint32_t* value,
                       std::string* why) {
    // A bare "0x" is too short to count as hex, so it is read as decimal and fails at the x.
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const int base = hex ? 16 : 10;
    const std::size_t start = hex ? 2 : 0;
    if (word.size() == start) {
        *why = "'" + word + "' is not a number";
        return false;
    }
    std::uint64_t result = 0;
    for (std::size_t i = start; i < word.size(); ++i) {
        const int digit = digitValue(word[i], base);
        if (digit < 0) {
            *why =
                "'" + word + "' is not a number" + (word[0] == '-' ? " (no negative values)" : "");
            return false;
        }
        result = result * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so the result before a step fits 32 bits, and times 16 plus 15
        // cannot overflow 64.
        if (result > max) {
            *why = word + " is above " + std::to_string(max);
            return false;
        }
    }
    *value = static_cast<std::uint32_t>(result);
    return true;
}

bool parseHexBytes(const std::string& text, std::vector<std::uint8_t>* bytes, std::string* why) {
    bytes->clear();
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == '\t') continue;
        const int digit = digitValue(c, 16);
        if (digit < 0) {
            *why = std::string("holds '") + c + "', which is no hex digit";
            return false;
        }
        // A blank leaves `high` alone, so "4 1" gives the same byte 0x41 as "41".
        if (high < 0) {
            high = digit;
        } else {
            bytes->push_back(static_cast<std::uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    if (high >= 0) {
        *why = "has an odd number of hex digits";
        return false;
    }
    return true;
}

}  // namespace host
