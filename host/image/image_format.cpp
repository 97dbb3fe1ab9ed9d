/*
 * Recognises a file's format by comparing its first bytes with fixed signatures, and supplies the
 * words used for formats in messages. The signatures for PNG, JPEG, PDF and Netpbm each start with
 * a different byte, so the order of the tests does not affect the answer.
 */
#include "host/image/image_format.hpp"

#include <algorithm>
#include <array>

namespace image {

namespace {

// The size test has to come first: std::equal reads magic.size() bytes of `head` without checking
// for its end.
bool startsWith(std::span<const std::uint8_t> head, std::span<const std::uint8_t> magic) {
    return head.size() >= magic.size() && std::equal(magic.begin(), magic.end(), head.begin());
}

}  // namespace

ImageFormat sniffFormat(std::span<const std::uint8_t> head) {
    static constexpr std::array<std::uint8_t, 8> png = {0x89, 'P',  'N',  'G',
                                                        '\r', '\n', 0x1A, '\n'};
    static constexpr std::array<std::uint8_t, 3> jpeg = {0xFF, 0xD8, 0xFF};
    static constexpr std::array<std::uint8_t, 5> pdf = {'%', 'P', 'D', 'F', '-'};
    if (startsWith(head, png)) return ImageFormat::png;
    if (startsWith(head, jpeg)) return ImageFormat::jpeg;
    if (startsWith(head, pdf)) return ImageFormat::pdf;
    // P1 to P6 followed by the whitespace or comment that must end a Netpbm magic number.
    if (head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6') {
        const std::uint8_t next = head[2];
        // "P4" and a newline pass here, while "P45" does not and ends up as unknown.
        if (next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '\v' ||
            next == '\f' || next == '#') {
            return ImageFormat::netpbm;
        }
    }
    return ImageFormat::unknown;
}

const char* formatName(ImageFormat format) {
    switch (format) {
        case ImageFormat::png:
            return "PNG";
        case ImageFormat::jpeg:
            return "JPEG";
        case ImageFormat::netpbm:
            return "Netpbm";
        case ImageFormat::pdf:
            return "PDF";
        case ImageFormat::unknown:
            break;
    }
    // Also the answer for a value outside the enumeration.
    return "unknown";
}

}  // namespace image
