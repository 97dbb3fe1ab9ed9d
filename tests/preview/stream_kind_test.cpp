// What the previewer refuses before drawing: pictures, documents and plain text, each told
// by its first bytes, while streams and paper motion pass.
#include <gtest/gtest.h>

#include <string>

#include "preview/stream_kind.hpp"

namespace {

std::string kindOf(const std::string& bytes) {
    return preview::notAPrintStream(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

TEST(StreamKind, FilesThatAreNoPrintStream) {
    const std::string escape = "\x1B@";  // an ESC later on changes nothing
    const struct {
        std::string bytes;
        std::string kind;  // the start of the line; empty for a stream
    } cases[] = {
        {"\x89PNG\r\n\x1A\n" + escape, "a PNG picture, not an ESC/P print stream; print it with"},
        {"\xFF\xD8\xFF\xE0" + escape, "a JPEG picture"},
        {"%PDF-1.7\n" + escape, "a PDF document"},
        {"%!PS-Adobe-3.0\n" + escape, "a PostScript document, not an ESC/P print stream"},
        {"P4\n8 1\n\x1B", "a Netpbm picture"},
        {"P6 1 1 255\n" + escape, "a Netpbm picture"},
        {"RaS2" + escape, "a CUPS raster"},
        {"3SaR" + escape, "a CUPS raster"},
        {"plain words\n", "text with no ESC in its first 12 bytes"},
        // Streams: ours, text behind a reset, and paper motion without ESC.
        {escape + "text", ""},
        {"P\x1B@", ""},
        {"Plain text, then " + escape, ""},
        {"\r\n\f", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::string kind = kindOf(c.bytes);
        EXPECT_EQ(kind.substr(0, c.kind.size()), c.kind) << c.bytes;
        EXPECT_EQ(kind.empty(), c.kind.empty()) << c.bytes;
    }
}

}  // namespace
