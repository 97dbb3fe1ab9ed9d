/*
 * Checks the UTF-8 decoder against a separate encoder: text that decodes must encode back to the
 * same bytes, and text that does not is cut at the reported offset and both parts are decoded
 * again. For the second kind it also builds the refusal message, which the fuzz target compares
 * with the job's own.
 */
#include "fuzz/utf8_checks.hpp"

#include <algorithm>

#include "fuzz/fuzz_host.hpp"
#include "host/text/text_encoding.hpp"

namespace fuzz {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string encodeUtf8(const std::u32string& codes) {
    std::string text;
    for (const char32_t code : codes) {
        if (code < 0x80) {
            text += static_cast<char>(code);
            continue;
        }
        // The number of bytes after the lead byte. U+20AC has 2: the lead is 0xE0 | 0x2 = 0xE2,
        // then 0x82 and 0xAC follow.
        const int extra = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
        static constexpr unsigned char kLeads[] = {0, 0xC0, 0xE0, 0xF0};
        text += static_cast<char>(kLeads[extra] | (code >> (6 * extra)));
        for (int k = extra - 1; k >= 0; --k) {
            text += static_cast<char>(0x80 | ((code >> (6 * k)) & 0x3F));
        }
    }
    return text;
}

// The job numbers input lines from 1 and a line's bytes from 1, not counting a byte order
// mark that opens the first line.
std::string refusalAt(std::string_view text, std::size_t bad, const std::string& name) {
    // At offset 0, bad - 1 would wrap round and the search could find a newline after the fault.
    const std::size_t newline = bad == 0 ? std::string_view::npos : text.rfind('\n', bad - 1);
    const std::size_t lineStart = newline == std::string_view::npos ? 0 : newline + 1;
    const auto line = 1 + std::count(text.begin(), text.begin() + lineStart, '\n');
    std::size_t byte = bad - lineStart + 1;
    if (line == 1 && text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        byte -= kByteOrderMark.size();
    }
    return name + ":" + std::to_string(line) + ": invalid UTF-8 at byte " + std::to_string(byte) +
           " of the line";
}

}  // namespace

std::string checkDecoding(std::string_view text, const std::string& name, std::u32string* decoded) {
    std::size_t bad = 0;
    if (host::decodeUtf8(text, decoded, &bad)) {
        check(encodeUtf8(*decoded) == text, "valid UTF-8 decodes one to one");
        return "";
    }
    check(bad < text.size(), "the bad offset lies inside the text");
    std::u32string part;
    std::size_t partBad = 0;
    check(host::decodeUtf8(text.substr(0, bad), &part, &partBad),
          "the text is valid up to its bad offset");
    // Together with the check above this pins the offset: one reported too late leaves the fault
    // in the first part, one too early gives a partBad above 0.
    check(!host::decodeUtf8(text.substr(bad), &part, &partBad) && partBad == 0,
          "a bad sequence starts at the bad offset");
    return refusalAt(text, bad, name);
}

}  // namespace fuzz
