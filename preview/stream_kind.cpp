/*
 * Matches the start of a file against known signatures, then a Netpbm header, and last looks for
 * plain text. The first match decides the message, so a PDF is named as such before its text could
 * be taken for a listing. An empty result lets the bytes through as a possible print stream.
 */
#include "preview/stream_kind.hpp"

#include <algorithm>
#include <string_view>

namespace preview {

namespace {

struct Signature {
    // Taken from a literal up to its first NUL, so a signature holding a zero byte would be cut
    // short.
    std::string_view start;
    const char* what;
    const char* hint;
};

constexpr const char* kPrint = "; print it with pinprint print";
constexpr Signature kSignatures[] = {
    {"\x89PNG\r\n\x1A\n", "a PNG picture", kPrint},
    {"\xFF\xD8\xFF", "a JPEG picture", kPrint},
    {"%PDF-", "a PDF document", kPrint},
    {"%!", "a PostScript document", ""},
    {"RaS2", "a CUPS raster", ""},
    {"RaS3", "a CUPS raster", ""},
    {"RaSt", "a CUPS raster", ""},
    {"2SaR", "a CUPS raster", ""},
    {"3SaR", "a CUPS raster", ""},
    {"tSaR", "a CUPS raster", ""},
};

// The size test comes first so that a short file is never read past its end; the cast lets "\x89"
// match 0x89 where char is signed.
bool startsWith(std::span<const std::uint8_t> bytes, std::string_view start) {
    return bytes.size() >= start.size() &&
           std::equal(start.begin(), start.end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

bool isSpace(std::uint8_t byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

}  // namespace

std::string notAPrintStream(std::span<const std::uint8_t> bytes) {
    const std::string notAStream = ", not an ESC/P print stream";
    for (const Signature& signature : kSignatures) {
        if (startsWith(bytes, signature.start)) {
            return signature.what + notAStream + signature.hint;
        }
    }
    // P1 to P6 and a blank: the header of a Netpbm picture.
    if (bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6' &&
        isSpace(bytes[2])) {
        return "a Netpbm picture" + notAStream + kPrint;
    }
    const auto head = bytes.first(std::min(bytes.size(), kStreamSniffBytes));
    const bool escape = std::find(head.begin(), head.end(), 0x1B) != head.end();
    const bool printable = std::any_of(
        head.begin(), head.end(), [](std::uint8_t byte) { return byte > 0x20 && byte != 0x7F; });
    // An empty file, or one of blanks and control bytes, has nothing printable and so is not
    // called text.
    if (!escape && printable) {
        return "text with no ESC in its first " + std::to_string(head.size()) + " bytes" +
               notAStream + "; print it with pinprint text";
    }
    return "";
}

}  // namespace preview
