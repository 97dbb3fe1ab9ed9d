// Numbers and hex strings as users write them in scripts and on command lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Decimal (leading zeros stay decimal) or 0x-hex, never negative, at most `max`. On failure
// `why` says what is wrong ("'12a' is not a number", "70000 is above 65535").
bool parseScriptNumber(const std::string& word, std::uint32_t max, std::uint32_t* value,
                       std::string* why);

// Hex digits in pairs; spaces between them are allowed.
bool parseHexBytes(const std::string& text, std::vector<std::uint8_t>* bytes, std::string* why);

}  // namespace host
