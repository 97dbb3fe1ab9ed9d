/*
 * Turns one line's characters into word and gap pieces in a single pass, gathering a word's bytes
 * and character ends or counting spaces, and closing one when the other begins. A closed word is
 * copied into a scratch run in host memory, where the module measures it and fills in its
 * placeholders, and copied back. A gap's width is calculated from the space width.
 */
#include "host/text/text_words.hpp"

#include <cstring>

#include "host/text/text_encoding.hpp"

namespace host {

namespace {

constexpr char32_t kBackspace = 0x08;
constexpr char32_t kTab = 0x09;
constexpr std::uint8_t kPlaceholder[] = {0x1B, 0x5C, 0x00, 0x00};  // nL nH: measureText's

class PieceBuilder {
  public:
    PieceBuilder(const WordSettings& settings, TextMeasurer& measurer, Unprintable* unprintable)
        : settings_(settings), measurer_(measurer), unprintable_(unprintable) {}

    void add(char32_t code) {
        if (code == U' ' || code == kTab) {
            // A tab at column 5 adds 3 spaces, one at column 8 adds 8.
            const int spaces = code == kTab ? kTabStop - column_ % kTabStop : 1;
            endWord();
            gapSpaces_ += spaces;
            column_ += spaces;
            overstrike_ = false;
            return;
        }
        if (code == kBackspace) {
            // Only a character of the current word can be struck over.
            overstrike_ = !word_.glyphEnds.empty();
            if (overstrike_) --column_;
            return;
        }
        endGap();
        const bool over = overstrike_ && strikes_ < kMostOverstrikes;
        // The ninth strike on a character is dropped whole, as are later ones, until a character
        // that strikes nothing resets the count.
        if (overstrike_ && !over) {
            overstrike_ = false;
            return;
        }
        std::vector<std::uint8_t>& bytes = word_.bytes;
        if (over) {
            // The old end goes and the one pushed below covers both characters, so no line break
            // can part them: in fixed pitch, one-byte a, BS, b turn the ends {1} into {3}.
            word_.glyphEnds.pop_back();
            if (settings_.proportional) {
                bytes.insert(bytes.end(), std::begin(kPlaceholder), std::end(kPlaceholder));
            } else {
                bytes.push_back(static_cast<std::uint8_t>(kBackspace));
            }
            ++strikes_;
        } else {
            strikes_ = 0;
        }
        // Control characters become '?' without reaching the encoder.
        if (code < 0x20 || !encodeCharacter(code, &bytes)) {
            if (unprintable_->count++ == 0) unprintable_->first = code;
            bytes.push_back('?');
        }
        word_.glyphEnds.push_back(static_cast<std::uint32_t>(bytes.size()));
        overstrike_ = false;
        ++column_;
    }

    std::vector<TextPiece> done() {
        endWord();
        return std::move(pieces_);  // a trailing gap is left out: it would print nothing
    }

  private:
    // Called only when a printing character follows the spaces, so each gap piece stands before a
    // word.
    void endGap() {
        if (gapSpaces_ == 0) return;
        TextPiece gap;
        gap.kind = TextPiece::Kind::gap;
        gap.bytes.assign(static_cast<std::size_t>(gapSpaces_), ' ');
        gap.width = static_cast<std::uint32_t>(gapSpaces_) * settings_.spaceWidth;
        pieces_.push_back(std::move(gap));
        gapSpaces_ = 0;
    }
    void endWord() {
        if (word_.glyphEnds.empty()) return;
        // This has to come first: it fills in the placeholders in the word's own bytes, while the
        // loop below measures copies and discards them.
        word_.width = measurer_.measure(word_.bytes, word_.glyphEnds);
        if (word_.width > settings_.lineWidth) {
            std::uint32_t start = 0;
            for (const std::uint32_t end : word_.glyphEnds) {
                std::vector<std::uint8_t> glyph(word_.bytes.begin() + start,
                                                word_.bytes.begin() + end);
                word_.glyphWidths.push_back(
                    measurer_.measureRun(glyph.data(), static_cast<std::uint16_t>(glyph.size())));
                start = end;
            }
        } else {
            word_.glyphEnds.clear();
        }
        pieces_.push_back(std::move(word_));
        // The moved-from word is replaced because empty glyphEnds is what says that no word is
        // open.
        word_ = TextPiece{};
    }

    const WordSettings& settings_;
    TextMeasurer& measurer_;
    Unprintable* unprintable_;
    std::vector<TextPiece> pieces_;
    TextPiece word_;
    int gapSpaces_ = 0;
    int column_ = 0;
    bool overstrike_ = false;
    std::size_t strikes_ = 0;
};

}  // namespace

TextMeasurer::TextMeasurer(Host& host)
    : host_(host), driver_(host), run_(host.allocateScratch(kRunBytes)) {}

std::uint16_t TextMeasurer::measureRun(std::uint8_t* bytes, std::uint16_t length) {
    std::uint8_t* run = host_.scratch(run_, length);
    if (length > 0) std::memcpy(run, bytes, length);
    const std::uint16_t width = driver_.measureText(run_, length);
    if (length > 0) std::memcpy(bytes, run, length);  // with the placeholders filled in
    return width;
}

std::uint32_t TextMeasurer::measure(std::vector<std::uint8_t>& bytes,
                                    const std::vector<std::uint32_t>& glyphEnds) {
    std::uint32_t total = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::size_t characters = 0;
    auto flush = [&] {
        total += measureRun(bytes.data() + start, static_cast<std::uint16_t>(end - start));
        start = end;
        characters = 0;
    };
    for (const std::uint32_t glyphEnd : glyphEnds) {
        // Cuts fall between characters, so a placeholder or BS stays in one run with the
        // characters it joins. 300 one-byte characters go as 256 and 44; a full run measures at
        // most 256 * 255 = 65280.
        if (characters == kCharactersPerRun || glyphEnd - start > kRunBytes) flush();
        end = glyphEnd;
        ++characters;
    }
    if (end > start) flush();
    return total;
}

// Each call starts at column 0, so tab stops count from the start of `characters`.
std::vector<TextPiece> makePieces(std::u32string_view characters, const WordSettings& settings,
                                  TextMeasurer& measurer, Unprintable* unprintable) {
    PieceBuilder builder(settings, measurer, unprintable);
    for (const char32_t code : characters) builder.add(code);
    return builder.done();
}

}  // namespace host
