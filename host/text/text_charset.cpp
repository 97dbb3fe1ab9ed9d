/*
 * Chooses the charset of a text job and converts its text to UTF-8 through iconv. Names from the
 * job are matched without regard to case to one of four charsets, and the chosen one opens a
 * decoder that owns its iconv handle. UTF-8 needs no handle: a null converter marks it, and its
 * text passes through unconverted and unchecked.
 */
#include "host/text/text_charset.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace host {

namespace {

// Goes through unsigned char because tolower is undefined for most negative values. The length
// stays the same, which charsetParameter relies on.
std::string lowered(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// iconv's name of each charset.
const char* iconvName(TextCharset charset) {
    switch (charset) {
        case TextCharset::utf8:
            return "UTF-8";
        case TextCharset::latin1:
            return "ISO-8859-1";
        case TextCharset::cp437:
            return "IBM437";
        case TextCharset::cp850:
            return "IBM850";
    }
    return "UTF-8";
}

// The value of "charset=" among a MIME type's parameters, unquoted; empty when none.
std::string charsetParameter(const std::string& contentType) {
    // Searched in lower case but cut from the original, as positions agree in both. From
    // text/plain; charset="IBM850"; x=1 the cut is "IBM850" with its quotes, which are removed
    // next.
    const std::string lower = lowered(contentType);
    std::size_t at = lower.find("charset=");
    if (at == std::string::npos) return "";
    at += 8;
    // Without a semicolon the count is far too large, and substr stops at the end of the string.
    std::string value = contentType.substr(at, contentType.find(';', at) - at);
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    value.erase(0, value.find_first_not_of(' '));
    // For a value that was all spaces, npos + 1 wraps to 0 and the erase is harmless.
    value.erase(value.find_last_not_of(' ') + 1);
    return value;
}

}  // namespace

std::optional<TextCharset> textCharsetNamed(std::string_view name) {
    const std::string lower = lowered(name);
    if (lower == "utf-8" || lower == "utf8") return TextCharset::utf8;
    if (lower == "latin1" || lower == "latin-1" || lower == "iso-8859-1" || lower == "iso8859-1") {
        return TextCharset::latin1;
    }
    if (lower == "cp437" || lower == "ibm437" || lower == "437") return TextCharset::cp437;
    if (lower == "cp850" || lower == "ibm850" || lower == "850") return TextCharset::cp850;
    return std::nullopt;
}

TextCharset cupsTextCharset(const std::string& option, const std::string& contentType,
                            const std::string& charsetVariable, std::string* warning) {
    // In order of precedence: the option, then the document format, then the job's variable.
    const std::pair<std::string, std::string> sources[] = {
        {"charset=" + option, option},
        {"the document format's charset " + charsetParameter(contentType),
         charsetParameter(contentType)},
        {"the job's charset " + charsetVariable, charsetVariable},
    };
    // The first source that is not empty decides. An unknown name there gives a warning and UTF-8;
    // later sources are not tried.
    for (const auto& [what, name] : sources) {
        if (name.empty()) continue;
        if (const auto charset = textCharsetNamed(name)) return *charset;
        *warning = what + ": not " + kTextCharsetChoices + "; the text is read as UTF-8";
        return TextCharset::utf8;
    }
    return TextCharset::utf8;
}

std::optional<CharsetDecoder> CharsetDecoder::open(TextCharset charset, std::string* error) {
    if (charset == TextCharset::utf8) return CharsetDecoder(nullptr);
    const iconv_t converter = ::iconv_open("UTF-8", iconvName(charset));
    if (converter == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) {
        *error =
            std::string("cannot read text in ") + iconvName(charset) + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return CharsetDecoder(converter);
}

CharsetDecoder::CharsetDecoder(CharsetDecoder&& other) noexcept : converter_(other.converter_) {
    // Leaves the moved-from decoder without a handle, so that iconv_close runs once.
    other.converter_ = nullptr;
}

CharsetDecoder::~CharsetDecoder() {
    if (converter_ != nullptr) ::iconv_close(converter_);
}

std::optional<std::string_view> CharsetDecoder::toUtf8(std::string_view text, std::string* buffer,
                                                       std::size_t* badOffset) {
    // The view returned here is the caller's own text and buffer is untouched; otherwise it points
    // into buffer and lasts only until buffer changes.
    if (converter_ == nullptr) return text;
    // Every charset here is one byte a character, and no character takes more than three
    // bytes of UTF-8.
    buffer->resize(text.size() * 3);
    ::iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    // iconv takes a non-const pointer, though it only advances it and does not write to the input.
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* out = buffer->data();
    std::size_t outLeft = buffer->size();
    // On an error iconv leaves inLeft counting from the byte it stopped at: 10 bytes with 4 left
    // give offset 6.
    if (::iconv(converter_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        *badOffset = text.size() - inLeft;
        return std::nullopt;
    }
    // Drops the unused tail: the Latin-1 byte E9 gets 3 bytes of room, becomes C3 A9 and leaves 1,
    // so the size becomes 2.
    buffer->resize(buffer->size() - outLeft);
    return std::string_view(*buffer);
}

}  // namespace host
