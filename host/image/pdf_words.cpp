// A page's words through poppler's text_list, with the font of each word's first glyph.
#include <poppler-document.h>
#include <poppler-page.h>

#include <memory>

#include "host/image/pdf_document.hpp"

namespace image {

namespace {

// Embedded subsets are named "ABCDEF+Helvetica": six capitals and a plus.
std::string withoutSubsetPrefix(const std::string& name) {
    constexpr std::size_t kPrefix = 7;
    // A name of seven characters or fewer is returned whole, so stripping never leaves an empty
    // name.
    if (name.size() <= kPrefix || name[kPrefix - 1] != '+') return name;
    for (std::size_t i = 0; i + 1 < kPrefix; ++i) {
        if (name[i] < 'A' || name[i] > 'Z') return name;
    }
    return name.substr(kPrefix);
}

// poppler's ustring holds UTF-16; a lone surrogate becomes U+FFFD.
std::u32string fromUtf16(const poppler::ustring& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        const bool high = unit >= 0xD800 && unit < 0xDC00;
        // A high surrogate counts only with a low one right after it: D83D DE00 becomes 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, and the extra step of i passes over the low half.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            out.push_back(0x10000 + ((unit - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00));
            ++i;
        } else {
            out.push_back(unit >= 0xD800 && unit < 0xE000 ? char32_t{0xFFFD} : unit);
        }
    }
    return out;
}

}  // namespace

std::vector<PdfWord> PdfDocument::words(int index) const {
    std::vector<PdfWord> words;
    const std::unique_ptr<poppler::page> page(document_->create_page(index));
    if (!page) return words;
    // Without the font option the boxes carry no font information, and the name and size below
    // would stay at their defaults.
    for (const poppler::text_box& box : page->text_list(poppler::page::text_list_include_font)) {
        PdfWord word;
        const poppler::ustring text = box.text();
        word.text = fromUtf16(text);
        const poppler::rectf bounds = box.bbox();
        word.left = bounds.x();
        word.top = bounds.y();
        word.width = bounds.width();
        word.height = bounds.height();
        if (box.has_font_info()) {
            word.fontName = withoutSubsetPrefix(box.get_font_name());
            word.fontSize = box.get_font_size();
        }
        word.horizontal =
            box.rotation() == 0 && box.get_wmode() == poppler::text_box::horizontal_wmode;
        // Each surrogate pair shortens the converted text by one, so equal sizes mean that i
        // stands for the same character in both. Otherwise the edge lists stay empty rather than
        // fall out of step with the text.
        if (word.text.size() == text.size()) {
            for (std::size_t i = 0; i < text.size(); ++i) {
                const poppler::rectf glyph = box.char_bbox(i);
                word.glyphLefts.push_back(glyph.x());
                word.glyphRights.push_back(glyph.x() + glyph.width());
            }
        }
        // A box without text is dropped, so each word returned holds at least one character.
        if (!word.text.empty()) words.push_back(std::move(word));
    }
    return words;
}

}  // namespace image
