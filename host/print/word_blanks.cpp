#include "host/print/word_blanks.hpp"

#include <algorithm>

namespace host {

namespace {

// A box clipped to the rows and columns at hand.
struct Clip {
    std::int64_t left, right, top, bottom;  // inclusive, in the rows' own numbering
};

}  // namespace

void blankWords(std::vector<std::uint8_t>& colours, std::uint32_t width, std::uint32_t rows,
                std::int64_t firstRow, const std::vector<WordBox>& boxes) {
    const std::int64_t wide = width, tall = rows;
    auto inked = [&](std::int64_t x, std::int64_t y) {
        return colours[static_cast<std::size_t>(y * wide + x)] != 0;
    };
    // What each box blanks, decided before any blanking.
    std::vector<std::pair<Clip, std::vector<bool>>> blanks;
    for (const WordBox& box : boxes) {
        const Clip clip{std::max<std::int64_t>(box.left, 0), std::min(box.right, wide - 1),
                        std::max<std::int64_t>(box.top - firstRow, 0),
                        std::min(box.bottom - firstRow, tall - 1)};
        if (clip.left > clip.right || clip.top > clip.bottom) continue;
        const std::int64_t boxWidth = clip.right - clip.left + 1;
        std::vector<bool> keep(static_cast<std::size_t>(boxWidth * (clip.bottom - clip.top + 1)));
        auto kept = [&](std::int64_t x, std::int64_t y) {
            return keep[static_cast<std::size_t>((y - clip.top) * boxWidth + (x - clip.left))];
        };
        // Horizontal runs longer than a character, however far beyond the box they go.
        for (std::int64_t y = clip.top; y <= clip.bottom; ++y) {
            for (std::int64_t x = clip.left; x <= clip.right;) {
                if (!inked(x, y)) {
                    ++x;
                    continue;
                }
                std::int64_t start = x, end = x;
                while (start > 0 && inked(start - 1, y)) --start;
                while (end + 1 < wide && inked(end + 1, y)) ++end;
                const bool line = end - start + 1 > box.widestGlyph;
                for (; x <= std::min(end, clip.right); ++x) kept(x, y) = kept(x, y) || line;
            }
        }
        // Vertical runs taller than the box.
        const std::int64_t boxHeight = box.bottom - box.top + 1;
        for (std::int64_t x = clip.left; x <= clip.right; ++x) {
            for (std::int64_t y = clip.top; y <= clip.bottom;) {
                if (!inked(x, y)) {
                    ++y;
                    continue;
                }
                std::int64_t start = y, end = y;
                while (start > 0 && inked(x, start - 1)) --start;
                while (end + 1 < tall && inked(x, end + 1)) ++end;
                const bool line = end - start + 1 > boxHeight;
                for (; y <= std::min(end, clip.bottom); ++y) kept(x, y) = kept(x, y) || line;
            }
        }
        blanks.emplace_back(clip, std::move(keep));
    }
    for (const auto& [clip, keep] : blanks) {
        const std::int64_t boxWidth = clip.right - clip.left + 1;
        for (std::int64_t y = clip.top; y <= clip.bottom; ++y) {
            for (std::int64_t x = clip.left; x <= clip.right; ++x) {
                if (!keep[static_cast<std::size_t>((y - clip.top) * boxWidth + (x - clip.left))]) {
                    colours[static_cast<std::size_t>(y * wide + x)] = 0;
                }
            }
        }
    }
}

}  // namespace host
