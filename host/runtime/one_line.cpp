/*
 * Copies text byte by byte, replacing control bytes with visible escapes. A backslash in the input
 * is not doubled, so the result cannot be turned back reliably.
 */
#include "host/runtime/one_line.hpp"

#include <cstdio>

namespace host {

std::string oneLine(std::string_view text) {
    std::string line;
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes would be negative and count as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c == '\t') {
            line += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            line += escape;
        } else {
            line += c;
        }
    }
    return line;
}

}  // namespace host
