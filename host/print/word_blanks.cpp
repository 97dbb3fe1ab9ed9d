#include "host/print/word_blanks.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace host {

void blankWords(std::vector<std::uint8_t>& colours, std::uint32_t width, std::uint32_t rows,
                std::int64_t firstRow, const std::vector<WordBox>& boxes) {
    const std::int64_t wide = width, tall = rows;
    std::uint8_t* dots = colours.data();
    auto inked = [&](std::int64_t x, std::int64_t y) { return dots[y * wide + x] != 0; };
    // The dots of lines, found before any blanking and put back after it: a stretch of a
    // row or a column, from its first dot to its last.
    struct Stretch {
        std::int64_t from, to, step;  // indices into the colours
    };
    std::vector<Stretch> lines;
    struct Clip {
        std::int64_t left, right, top, bottom;  // inclusive, in these rows' numbering
    };
    std::vector<Clip> clips;
    for (const WordBox& box : boxes) {
        const Clip clip{std::max<std::int64_t>(box.left, 0), std::min(box.right, wide - 1),
                        std::max<std::int64_t>(box.top - firstRow, 0),
                        std::min(box.bottom - firstRow, tall - 1)};
        if (clip.left > clip.right || clip.top > clip.bottom) continue;
        clips.push_back(clip);
        // Horizontal runs longer than a character, however far beyond the box they go.
        for (std::int64_t y = clip.top; y <= clip.bottom; ++y) {
            for (std::int64_t x = clip.left; x <= clip.right;) {
                // Blank stretches, most of a box, are passed over eight dots at a time.
                std::uint64_t eight = 0;
                if (x + 8 <= clip.right + 1 &&
                    (std::memcpy(&eight, dots + y * wide + x, sizeof eight), eight == 0)) {
                    x += 8;
                    continue;
                }
                if (!inked(x, y)) {
                    ++x;
                    continue;
                }
                std::int64_t start = x, end = x;
                while (start > 0 && inked(start - 1, y)) --start;
                while (end + 1 < wide && inked(end + 1, y)) ++end;
                const std::int64_t last = std::min(end, clip.right);
                if (end - start + 1 > box.widestGlyph) {
                    lines.push_back({y * wide + x, y * wide + last, 1});
                }
                x = last + 1;
            }
        }
        // Vertical runs taller than the box: no run inside it is, so only those through
        // its top or bottom row can be.
        const std::int64_t boxHeight = box.bottom - box.top + 1;
        for (std::int64_t x = clip.left; x <= clip.right; ++x) {
            std::int64_t coveredTo = clip.top - 1;
            for (const std::int64_t edge : {clip.top, clip.bottom}) {
                if (edge <= coveredTo || !inked(x, edge)) continue;
                std::int64_t start = edge, end = edge;
                while (start > 0 && inked(x, start - 1)) --start;
                while (end + 1 < tall && inked(x, end + 1)) ++end;
                coveredTo = end;
                if (end - start + 1 > boxHeight) {
                    lines.push_back({std::max(start, clip.top) * wide + x,
                                     std::min(end, clip.bottom) * wide + x, wide});
                }
            }
        }
    }
    // The lines' dots as they were, then every box blank, then the lines back.
    std::vector<std::uint8_t> held;
    for (const Stretch& line : lines) {
        for (std::int64_t i = line.from; i <= line.to; i += line.step) held.push_back(dots[i]);
    }
    for (const Clip& clip : clips) {
        for (std::int64_t y = clip.top; y <= clip.bottom; ++y) {
            std::fill(dots + y * wide + clip.left, dots + y * wide + clip.right + 1, 0);
        }
    }
    std::size_t next = 0;
    for (const Stretch& line : lines) {
        for (std::int64_t i = line.from; i <= line.to; i += line.step) dots[i] = held[next++];
    }
}

}  // namespace host
