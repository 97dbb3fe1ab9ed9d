// The character sets text arrives in: UTF-8 (the default), Latin-1, and the PC code pages
// 437 and 850, converted to UTF-8 through the C library's iconv line by line. The one place
// that names them, for pinprint text's --encoding, CUPS's charset and the printer application.
#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

namespace host {

enum class TextCharset { utf8, latin1, cp437, cp850 };

constexpr const char* kTextCharsetChoices = "utf-8, latin1, cp437 or cp850";

// The charset a name gives, in any case: utf-8 or utf8; latin1, latin-1, iso-8859-1 or
// iso8859-1; cp437, ibm437 or 437; cp850, ibm850 or 850. Nothing for any other.
std::optional<TextCharset> textCharsetNamed(std::string_view name);

// The text's charset as CUPS tells it: the job's charset option, else the charset parameter
// of its document format ($CONTENT_TYPE, "text/plain;charset=iso-8859-1"), else the job's
// attributes-charset ($CHARSET); UTF-8 when none says. A name we do not know is left out
// with one line in `warning`.
TextCharset cupsTextCharset(const std::string& option, const std::string& contentType,
                            const std::string& charsetVariable, std::string* warning);

// Converts lines from a charset to UTF-8; for UTF-8 itself the text passes untouched.
class CharsetDecoder {
  public:
    // Nothing, with the reason in `error`, when the C library cannot convert from `charset`.
    static std::optional<CharsetDecoder> open(TextCharset charset, std::string* error);
    CharsetDecoder(CharsetDecoder&& other) noexcept;
    CharsetDecoder& operator=(CharsetDecoder&&) = delete;
    ~CharsetDecoder();

    // `text` in UTF-8: itself for UTF-8, else converted into `buffer`. Nothing on a byte the
    // charset does not define, with its offset in `badOffset`.
    std::optional<std::string_view> toUtf8(std::string_view text, std::string* buffer,
                                           std::size_t* badOffset);
    bool utf8() const { return converter_ == nullptr; }

  private:
    explicit CharsetDecoder(iconv_t converter) : converter_(converter) {}
    iconv_t converter_ = nullptr;
};

}  // namespace host
