// The streamed fill. The dots of a fill row depend only on its pattern row, so each pattern row
// the fill uses is laid out once as the destination bytes of a row (the pattern columns shifted
// to the fill's bit position, repeated across the width) and then merged into the buffer in
// long runs of 64-bit merges: a tile of whole rows at a time where it fits, else a row at a
// time. The planes of one drawPattern draw the same fill, so the images the first plane lays
// out serve the others as long as no fill has written over the pattern rows since.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "driver/base/module_state.hpp"
#include "driver/raster/pattern_fill.hpp"
#include "driver/raster/pattern_layout.hpp"

namespace driver {

namespace {

static_assert((7 + 0xFFFF + 7) / 8 <= kRowImageBytes, "a row image holds any fill row");

// Merges `length` image bytes into the buffer: OR to set, AND with the complement to clear.
// Whole 8-byte words first, then the bytes left.
template <bool Set>
void mergeBytes(std::uint8_t* __restrict dest, const std::uint8_t* __restrict image,
                std::uint32_t length) {
    std::uint32_t k = 0;
    for (; k + 8 <= length; k += 8) {
        std::uint64_t word;
        std::uint64_t bits;
        std::memcpy(&word, dest + k, 8);
        std::memcpy(&bits, image + k, 8);
        word = Set ? word | bits : word & ~bits;
        std::memcpy(dest + k, &word, 8);
    }
    for (; k < length; ++k) {
        dest[k] = Set ? static_cast<std::uint8_t>(dest[k] | image[k])
                      : static_cast<std::uint8_t>(dest[k] & ~image[k]);
    }
}

void mergeBytes(bool set, std::uint8_t* dest, const std::uint8_t* image, std::uint32_t length) {
    if (set) {
        mergeBytes<true>(dest, image, length);
    } else {
        mergeBytes<false>(dest, image, length);
    }
}

// What every fill row shares: its bytes and their layout, and the masks of its partial end
// bytes.
struct RowShape {
    std::uint32_t bytes;
    std::uint8_t firstMask;
    std::uint8_t lastMask;
    RowLayout layout;
};

RowShape rowShape(const PatternFillFields& f) {
    const std::uint32_t first = f.destStartBit;
    const std::uint32_t end = first + f.fillWidth;
    const std::uint32_t bytes = (end + 7) / 8;
    // Image bit `first` is the fill's first dot, which shows column startBit.
    const std::uint32_t column0 = (f.startBit + 8u * f.patternWidth - first) % f.patternWidth;
    return RowShape{bytes, static_cast<std::uint8_t>(0xFFu >> first),
                    static_cast<std::uint8_t>(0xFF00u >> (((end - 1) & 7) + 1)),
                    planRowLayout(bytes, f.patternWidth, column0)};
}

// The image of pattern row `row`, masked to the fill's dots.
void layOutFillRow(std::uint8_t* image, const RowShape& shape, std::uint16_t row) {
    const PatternFillFields& f = gState.fill;
    layOutPatternRow(image, shape.layout, f.patternBase + std::uint32_t{row} * f.patternStride);
    image[0] &= shape.firstMask;
    image[shape.bytes - 1] &= shape.lastMask;
}

std::uint16_t nextRow(std::uint16_t row) {
    return row + 1u == gState.fill.patternHeight ? std::uint16_t{0}
                                                 : static_cast<std::uint16_t>(row + 1);
}

// Fills covering much of their rows, whose pattern rows all fit the image buffer at the
// buffer's own row spacing: the images form a tile of whole buffer rows, zero outside the fill,
// and each repeat of the tile is merged in one long run.
void fillByTiles(std::uint32_t rowBytes, const RowShape& shape, std::uint32_t tileRows, bool set,
                 bool laidOut) {
    PatternFillFields& f = gState.fill;
    std::uint16_t row = f.patternRow;
    for (std::uint32_t t = 0; t < tileRows && !laidOut; ++t, row = nextRow(row)) {
        std::uint8_t* image = f.rowImage + t * rowBytes;
        layOutFillRow(image, shape, row);
        std::memset(image + shape.bytes, 0, rowBytes - shape.bytes);
    }
    for (std::uint32_t done = 0; done < f.rowsLeft; done += tileRows) {
        const std::uint32_t rows = std::min<std::uint32_t>(tileRows, f.rowsLeft - done);
        // The run stops at the fill's last byte, which may end the plane buffer.
        mergeBytes(set, f.destRowStart + done * rowBytes, f.rowImage,
                   (rows - 1) * rowBytes + shape.bytes);
    }
}

// Any other fill, row by row: the images of all its pattern rows are kept when they fit, else
// the latest one only. Returns whether all of them are kept.
bool fillByRows(std::uint32_t rowBytes, const RowShape& shape, std::uint32_t distinctRows, bool set,
                bool laidOut) {
    PatternFillFields& f = gState.fill;
    const bool keepAll = distinctRows * shape.bytes <= kRowImageBytes;
    std::uint32_t laidOutRow = f.patternHeight;  // none yet
    std::uint32_t slot = 0;                      // fill row index modulo the pattern's height
    std::uint8_t* destRow = f.destRowStart;
    std::uint16_t patternRow = f.patternRow;
    for (std::uint32_t done = 0; done < f.rowsLeft; ++done) {
        std::uint8_t* image = keepAll ? f.rowImage + slot * shape.bytes : f.rowImage;
        if (keepAll ? done < distinctRows && !laidOut : patternRow != laidOutRow) {
            layOutFillRow(image, shape, patternRow);
            laidOutRow = patternRow;
        }
        mergeBytes(set, destRow, image, shape.bytes);
        slot = slot + 1 == f.patternHeight ? 0 : slot + 1;
        patternRow = nextRow(patternRow);
        destRow += rowBytes;
    }
    return keepAll;
}

// The images a fill needs, and whether rowImage already holds them: only while drawPattern
// shares them among its planes, and only while no fill since has written over the pattern.
PatternImages imagesFor(const PatternFillFields& f, std::uint32_t rowBytes) {
    return PatternImages{f.patternBase, f.patternWidth, f.patternHeight,
                         f.startBit,    f.patternRow,   f.fillWidth,
                         f.rowsLeft,    f.destStartBit, static_cast<std::uint16_t>(rowBytes)};
}

bool imagesKept(const PatternFillFields& f, const PatternImages& wanted) {
    if (!f.shareImages || !(f.images == wanted)) return false;
    const auto first = reinterpret_cast<std::uintptr_t>(f.patternBase);
    const std::uintptr_t end = first + std::uintptr_t{f.patternStride} * f.patternHeight;
    for (std::uint8_t k = 0; k < f.writtenRanges; ++k) {
        if (end > f.writtenFirst[k] && first < f.writtenEnd[k]) return false;
    }
    return true;
}

}  // namespace

void fillRowsStreamed(std::uint32_t rowBytes) {
    PatternFillFields& f = gState.fill;
    const RowShape shape = rowShape(f);
    const bool set = f.fillInk > 0;
    const PatternImages wanted = imagesFor(f, rowBytes);
    const bool laidOut = imagesKept(f, wanted);
    const std::uint32_t distinctRows = std::min<std::uint32_t>(f.patternHeight, f.rowsLeft);
    bool kept = true;
    if (2 * shape.bytes >= rowBytes && distinctRows * rowBytes <= kRowImageBytes) {
        fillByTiles(rowBytes, shape, distinctRows, set, laidOut);
    } else {
        kept = fillByRows(rowBytes, shape, distinctRows, set, laidOut);
    }

    // The images stay for the next plane with the bytes this fill wrote, as long as there is
    // room to note them.
    if (!laidOut) f.writtenRanges = 0;
    if (kept && f.writtenRanges < kMaxPlanes) {
        const auto first = reinterpret_cast<std::uintptr_t>(f.destRowStart);
        f.writtenFirst[f.writtenRanges] = first;
        f.writtenEnd[f.writtenRanges] = first + (f.rowsLeft - 1u) * rowBytes + shape.bytes;
        ++f.writtenRanges;
        f.images = wanted;
    } else {
        f.images = PatternImages{};
    }
    f.shareImages = false;
    f.rowsLeft = 0;
}

}  // namespace driver
