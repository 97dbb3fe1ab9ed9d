// Pattern rows laid out as destination bytes, 64 dots at a time. A row of up to 64 dots is
// repeated into two words, from which any 64 consecutive dots of the tiling are one shift
// away; a longer row is copied in runs of whole bytes up to its end, with one byte put
// together where the tiling wraps to column 0. Either way the layout repeats, so once a
// period is laid out the rest is copied from it.
#include "driver/raster/pattern_layout.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

namespace driver {

namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

// Loading a row's bytes as a word and swapping it puts the first dot in the top bit only on
// a little-endian machine.
static_assert(std::endian::native == std::endian::little,
              "the word-wise kernels assume a little-endian machine");

// Dots in a big-endian word: the first dot in the top bit, as in the rows.
inline std::uint64_t loadDots(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return __builtin_bswap64(word);
}
inline void storeDots(std::uint8_t* bytes, std::uint64_t word) {
    word = __builtin_bswap64(word);
    std::memcpy(bytes, &word, 8);
}
// The first `count` (below 8) bytes of a word of dots.
void storeFirstBytes(std::uint8_t* bytes, std::uint64_t word, std::uint32_t count) {
    for (std::uint32_t k = 0; k < count; ++k)
        bytes[k] = static_cast<std::uint8_t>(word >> (56 - 8 * k));
}

// The image repeats every `period` bytes and its first `done` bytes, a whole number of
// periods, are laid out: each copy doubles what is there.
void repeatLayout(std::uint8_t* image, std::uint32_t done, std::uint32_t bytes) {
    while (done < bytes) {
        const std::uint32_t chunk = std::min(done, bytes - done);
        std::memcpy(image + done, image, chunk);
        done += chunk;
    }
}

void layOutShortRow(std::uint8_t* image, const RowLayout& layout, const std::uint8_t* row) {
    const std::uint32_t width = layout.width;
    std::uint64_t dots = 0;
    for (std::uint32_t i = 0; i < (width + 7) / 8; ++i)
        dots |= std::uint64_t{row[i]} << (56 - 8 * i);
    dots &= ~std::uint64_t{0} << (64 - width);  // the pad bits
    // The tiling from column 0 over 128 dots holds 64 dots from any column below the width.
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    for (std::uint32_t at = 0; at < 128; at += width) {
        if (at >= 64) {
            low |= dots >> (at - 64);
        } else {
            high |= dots >> at;
            if (at > 0) low |= dots << (64 - at);
        }
    }
    auto dotsFrom = [&](std::uint32_t column) {
        return column == 0 ? high : high << column | low >> (64 - column);
    };
    const std::uint32_t bytes = layout.bytes;
    const std::uint32_t whole = bytes / 8;
    const std::uint32_t made = layout.made;
    std::uint32_t column = layout.column0;
    for (std::uint32_t j = 0; j < std::min(whole, made); ++j) {
        storeDots(image + 8 * j, dotsFrom(column));
        column += layout.step;
        if (column >= width) column -= width;
    }
    if (whole > made) {
        repeatLayout(image, 8 * made, bytes);
    } else if (bytes % 8 != 0) {
        storeFirstBytes(image + 8 * whole, dotsFrom(column), bytes % 8);
    }
}

// 64 dots of a row from `column` on, where column + 64 <= width: reads only their bytes.
inline std::uint64_t dotsAt(const std::uint8_t* row, std::uint32_t column) {
    const std::uint8_t* bytes = row + column / 8;
    const unsigned shift = column & 7;
    std::uint64_t word = loadDots(bytes) << shift;
    if (shift != 0) word |= bytes[8] >> (8 - shift);
    return word;
}

// `count` bytes of a row's dots from `column` on, all inside the row; reads no byte past the
// one holding the last dot used.
void shiftedCopy(std::uint8_t* out, const std::uint8_t* row, std::uint32_t column,
                 std::uint32_t count) {
    const std::uint8_t* in = row + column / 8;
    const unsigned shift = column & 7;
    if (shift == 0) {
        std::memcpy(out, in, count);
        return;
    }
    const unsigned right = 8 - shift;
    if (count < 8) {
        for (std::uint32_t k = 0; k < count; ++k) {
            out[k] = static_cast<std::uint8_t>(in[k] << shift | in[k + 1] >> right);
        }
        return;
    }
    // Eight bytes side by side in a little-endian word, each shifted within itself: the bits a
    // shift carries into the neighbouring byte are masked off. Eight outputs take in[k] to
    // in[k + 8], so the last word, moved back to end at `count`, reads in[count] at most.
    const std::uint64_t keepHigh = kEveryByte * (0xFFu << shift & 0xFFu);
    const std::uint64_t keepLow = kEveryByte * (0xFFu >> right);
    auto eightAt = [&](std::uint32_t k) {
        std::uint64_t first;
        std::uint64_t next;
        std::memcpy(&first, in + k, 8);
        std::memcpy(&next, in + k + 1, 8);
        const std::uint64_t word = (first << shift & keepHigh) | (next >> right & keepLow);
        std::memcpy(out + k, &word, 8);
    };
    std::uint32_t k = 0;
    for (; k + 8 <= count; k += 8) eightAt(k);
    if (k < count) eightAt(count - 8);
}

void layOutLongRow(std::uint8_t* image, const RowLayout& layout, const std::uint8_t* row) {
    const std::uint32_t width = layout.width;
    // A byte across the row's end takes the row's last dots, then its first ones.
    const std::uint64_t head = dotsAt(row, 0);
    const std::uint64_t tail = dotsAt(row, width - 64);
    const std::uint32_t direct = std::min(layout.period, layout.bytes);
    std::uint32_t done = 0;
    std::uint32_t column = layout.column0;
    while (done < direct) {
        const std::uint32_t run = std::min((width - column) / 8, direct - done);
        shiftedCopy(image + done, row, column, run);
        done += run;
        column += 8 * run;
        if (column == width) {
            column = 0;
        } else if (done < direct) {
            const std::uint32_t left = width - column;  // 1 to 7 dots before the end
            image[done++] = static_cast<std::uint8_t>((tail << (64 - left) | head >> left) >> 56);
            column = 8 - left;
        }
    }
    repeatLayout(image, done, layout.bytes);
}

}  // namespace

RowLayout planRowLayout(std::uint32_t bytes, std::uint32_t width, std::uint32_t column0) {
    // Words of a short row repeat every lcm(width, 64) / 64 of them. At least eight are made
    // outright, so that the copies after them read words stored long before.
    const std::uint32_t words = width / std::gcd(width, 64u);
    return RowLayout{bytes,      width,
                     column0,    width / std::gcd(width, 8u),
                     64 % width, words * ((8 + words - 1) / words)};
}

void layOutPatternRow(std::uint8_t* image, const RowLayout& layout, const std::uint8_t* row) {
    if (layout.width <= 64) {
        layOutShortRow(image, layout, row);
    } else {
        layOutLongRow(image, layout, row);
    }
}

}  // namespace driver
