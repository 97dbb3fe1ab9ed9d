/*
 * Breaks one input line's pieces into printed lines no wider than a limit, then can stretch the
 * gaps of a wrapped line to reach that limit. Pieces go through the builder in order; a gap is
 * held back until the next word shows whether both fit. Justifying comes after layout, since it
 * relies on each line's final width and wrapped mark.
 */
#include "host/text/text_layout.hpp"

#include <cstddef>

namespace host {

namespace {

class LineBuilder {
  public:
    explicit LineBuilder(std::uint32_t limit) : limit_(limit) {}

    void add(const TextPiece& piece) {
        if (piece.kind == TextPiece::Kind::gap) {
            // Points into the caller's pieces, which must outlive the builder. A gap with no word
            // after it is never placed, so trailing space adds no width.
            gap_ = &piece;
            return;
        }
        // The gap before the line's first word is an indent, kept on the first line only.
        const TextPiece* gap = hasWord_ || lines_.empty() ? gap_ : nullptr;
        gap_ = nullptr;
        const std::uint32_t gapWidth = gap == nullptr ? 0 : gap->width;
        if (current_.width + gapWidth + piece.width <= limit_) {
            if (gap != nullptr) place(*gap);
            place(piece);
            return;
        }
        // The held gap is dropped here: the break takes its place.
        if (hasWord_) finish(true);
        if (piece.width <= limit_ || piece.glyphWidths.empty()) {
            place(piece);  // (a word that cannot be broken overflows its own line)
            return;
        }
        breakWord(piece);
    }

    std::vector<TextLine> done() {
        // Blank input still yields one empty line, so its height is kept.
        if (hasWord_ || lines_.empty()) finish(false);
        return std::move(lines_);
    }

  private:
    void place(const TextPiece& piece) {
        current_.pieces.push_back(piece);
        current_.width += piece.width;
        hasWord_ = hasWord_ || piece.kind == TextPiece::Kind::word;
    }
    void finish(bool wrapped) {
        current_.wrapped = wrapped;
        lines_.push_back(std::move(current_));
        current_ = TextLine{};
        hasWord_ = false;
    }
    // Fills lines with as many characters as fit, at least one each; the rest stays on the
    // current line for what follows.
    void breakWord(const TextPiece& word) {
        TextPiece part;
        std::uint32_t start = 0;
        for (std::size_t i = 0; i < word.glyphWidths.size(); ++i) {
            const std::uint32_t end = word.glyphEnds[i];
            // With a limit of 10 and glyphs of 4, 4 and 4, the third would make 12, so two fill a
            // line and one starts the next.
            if (part.width + word.glyphWidths[i] > limit_ && !part.glyphWidths.empty()) {
                place(part);
                finish(true);
                part = TextPiece{};
            }
            part.bytes.insert(part.bytes.end(), word.bytes.begin() + start,
                              word.bytes.begin() + end);
            part.width += word.glyphWidths[i];
            // Ends are counted from the start of the part, not of the word.
            part.glyphEnds.push_back(static_cast<std::uint32_t>(part.bytes.size()));
            part.glyphWidths.push_back(word.glyphWidths[i]);
            start = end;
        }
        place(part);
    }

    std::uint32_t limit_;
    std::vector<TextLine> lines_;
    TextLine current_;
    const TextPiece* gap_ = nullptr;
    bool hasWord_ = false;
};

}  // namespace

std::vector<TextLine> layOutLine(const std::vector<TextPiece>& pieces, std::uint32_t limit) {
    LineBuilder builder(limit);
    for (const TextPiece& piece : pieces) builder.add(piece);
    return builder.done();
}

void justify(TextLine* line, std::uint32_t limit) {
    // Also keeps the unsigned subtraction below from wrapping round on an overfull line.
    if (!line->wrapped || line->width >= limit) return;
    std::vector<TextPiece*> gaps;
    bool afterWord = false;
    for (TextPiece& piece : line->pieces) {
        if (piece.kind == TextPiece::Kind::word) {
            afterWord = true;
        } else if (afterWord) {
            gaps.push_back(&piece);
        }
    }
    if (gaps.empty()) return;
    const std::uint32_t steps = (limit - line->width) / 2;
    const auto count = static_cast<std::uint32_t>(gaps.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        // Stretches are even, and the first gaps take the remainder: 15 units over 3 gaps make 7
        // steps, shared as 6, 4 and 4, with one unit left over.
        gaps[i]->stretch = 2 * (steps / count + (i < steps % count ? 1 : 0));
    }
}

}  // namespace host
