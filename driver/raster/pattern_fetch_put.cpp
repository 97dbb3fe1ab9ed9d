// The fetch-and-put fill: fetchBits delivers the next 1 to 8 bits of the current pattern row,
// wrapping to the row's start at its end; putBits merges them into a destination byte; one of
// three row loops, chosen by how many destination bytes a fill row touches, drives the two.
// The steps share their position in the module-wide working fields.
#include <cstdint>

#include "driver/base/module_state.hpp"
#include "driver/raster/pattern_fill.hpp"

namespace driver {

namespace {

// The top `count` bits (1 to 8) of an 8-bit value.
inline std::uint8_t keepTop(unsigned value, unsigned count) {
    return static_cast<std::uint8_t>(value & (0xFF00u >> count));
}

inline std::uint32_t fetchStride() {
    return (gState.fill.patternWidth + 7u) / 8u;
}

// A fetch wraps once at most and takes the wrapped bits from the row's first byte alone, so it
// needs rows of at least 8 dots: a narrower row is repeated until it is.
std::uint16_t widenedWidth(std::uint16_t width) {
    return width >= 8 ? width : static_cast<std::uint16_t>(width * ((8 + width - 1) / width));
}

void widenRow(std::uint8_t source, std::uint16_t width, std::uint16_t widened, std::uint8_t* out) {
    unsigned word = 0;
    for (unsigned column = 0; column < widened; ++column) {
        word |= ((source >> (7 - column % width)) & 1u) << (15 - column);
    }
    out[0] = static_cast<std::uint8_t>(word >> 8);
    out[1] = static_cast<std::uint8_t>(word);
}

// Points the fetch at column startBit of the current pattern row.
void startPatternRow(std::uint16_t sourceWidth) {
    PatternFillFields& f = gState.fill;
    const std::uint8_t* row = f.patternBase + std::uint32_t{f.patternRow} * f.patternStride;
    if (sourceWidth < 8) {
        widenRow(row[0], sourceWidth, f.patternWidth, f.narrowRow);
        row = f.narrowRow;
    }
    f.rowStart = row;
    f.rowLastByte = row + fetchStride() - 1;
    f.sourcePtr = row + f.startBit / 8;
    f.sourceBit = static_cast<std::uint8_t>(f.startBit & 7);
    f.bitsLeftInRow = std::int32_t{f.patternWidth} - f.startBit;
}

// The rows run through the pattern cyclically; every fill row starts again at startBit.
void nextPatternRow(std::uint16_t sourceWidth) {
    PatternFillFields& f = gState.fill;
    f.patternRow = f.patternRow == f.patternHeight - 1
                       ? std::uint16_t{0}
                       : static_cast<std::uint16_t>(f.patternRow + 1);
    startPatternRow(sourceWidth);
}

// The request crosses the row's end: the row's last r valid bits, then its first bits again.
std::uint8_t fetchAcrossRowEnd() {
    PatternFillFields& f = gState.fill;
    const unsigned count = f.bitCount;
    const unsigned r = static_cast<unsigned>(f.bitsLeftInRow);
    // Right-aligning the row's end puts its last valid bit in the least significant bit.
    unsigned end = f.rowLastByte[0];
    if (f.sourceBit + r > 8) end |= unsigned{f.rowLastByte[-1]} << 8;
    const unsigned last = (end >> f.padBits) & ((1u << r) - 1);
    const unsigned value = (last << (8 - r)) | (f.rowStart[0] >> r);
    f.sourcePtr = f.rowStart;
    f.sourceBit = static_cast<std::uint8_t>(count - r);
    f.bitsLeftInRow = std::int32_t{f.patternWidth} + static_cast<std::int32_t>(r) -
                      static_cast<std::int32_t>(count);
    return keepTop(value, count);
}

// The next bitCount pattern bits at the top of the result, the earliest in the top bit.
std::uint8_t fetchBits() {
    PatternFillFields& f = gState.fill;
    const unsigned count = f.bitCount;
    if (f.bitsLeftInRow == 0) {
        f.sourcePtr = f.rowStart;
        f.bitsLeftInRow = f.patternWidth;
        f.sourceBit = 0;
    } else if (f.bitsLeftInRow < static_cast<std::int32_t>(count)) {
        return fetchAcrossRowEnd();
    }
    std::uint8_t value;
    if (f.sourceBit + count <= 8) {
        value = keepTop(static_cast<unsigned>(f.sourcePtr[0]) << f.sourceBit, count);
        f.sourceBit = static_cast<std::uint8_t>((f.sourceBit + count) & 7);
        if (f.sourceBit == 0)
            f.sourcePtr = f.sourcePtr == f.rowLastByte ? f.rowStart : f.sourcePtr + 1;
    } else {
        // At least count valid bits are left, so the second byte lies inside the row.
        const unsigned pair = (unsigned{f.sourcePtr[0]} << 8) | f.sourcePtr[1];
        value = keepTop((pair << f.sourceBit) >> 8, count);
        f.sourcePtr += 1;
        f.sourceBit = static_cast<std::uint8_t>((f.sourceBit + count) & 7);
    }
    f.bitsLeftInRow -= static_cast<std::int32_t>(count);
    return value;
}

void merge(std::uint8_t* byte, std::uint8_t value) {
    *byte = gState.fill.fillInk > 0 ? static_cast<std::uint8_t>(*byte | value)
                                    : static_cast<std::uint8_t>(*byte & ~value);
}

void putBits(std::uint8_t value) {
    PatternFillFields& f = gState.fill;
    merge(f.destPtr, static_cast<std::uint8_t>(value >> f.destBit));
    f.destBit = static_cast<std::uint8_t>((f.destBit + f.bitCount) & 7);
    if (f.destBit == 0) ++f.destPtr;
}

// Ends a fill row; false after the last one. The buffer position is not moved past the
// fill's last row.
bool endFillRow(std::uint32_t rowBytes, std::uint16_t sourceWidth) {
    PatternFillFields& f = gState.fill;
    if (--f.rowsLeft == 0) return false;
    nextPatternRow(sourceWidth);
    f.destRowStart += rowBytes;
    f.destPtr = f.destRowStart;
    return true;
}

// Every fill row lies inside one destination byte.
void fillNarrowRows(std::uint32_t rowBytes, std::uint16_t sourceWidth) {
    PatternFillFields& f = gState.fill;
    do {
        f.bitCount = static_cast<std::uint8_t>(f.fillWidth);
        putBits(fetchBits());
        f.destBit = f.destStartBit;
    } while (endFillRow(rowBytes, sourceWidth));
}

// Every fill row completes its first byte and ends inside the second.
void fillTwoByteRows(std::uint32_t rowBytes, std::uint16_t sourceWidth) {
    PatternFillFields& f = gState.fill;
    do {
        f.destBit = f.destStartBit;
        f.bitsLeft = f.fillWidth;
        f.bitCount = static_cast<std::uint8_t>(8 - f.destStartBit);
        f.bitsLeft -= f.bitCount;
        putBits(fetchBits());
        f.bitCount = static_cast<std::uint8_t>(f.bitsLeft);
        putBits(fetchBits());
    } while (endFillRow(rowBytes, sourceWidth));
}

// A partial first byte, whole bytes, and the top bits of a last byte when any are left.
void fillWideRows(std::uint32_t rowBytes, std::uint16_t sourceWidth) {
    PatternFillFields& f = gState.fill;
    do {
        f.destBit = f.destStartBit;
        f.bitCount = static_cast<std::uint8_t>(8 - f.destStartBit);
        merge(f.destPtr++, static_cast<std::uint8_t>(fetchBits() >> f.destStartBit));
        f.destBit = 0;
        f.bitsLeft = std::int32_t{f.fillWidth} - f.bitCount;
        f.bitCount = 8;
        do {
            merge(f.destPtr++, fetchBits());
            f.bitsLeft -= 8;
        } while (f.bitsLeft >= 8);
        if (f.bitsLeft > 0) {
            f.bitCount = static_cast<std::uint8_t>(f.bitsLeft);
            merge(f.destPtr++, fetchBits());
        }
    } while (endFillRow(rowBytes, sourceWidth));
}

}  // namespace

void fillRowsFetchPut(std::uint32_t rowBytes) {
    PatternFillFields& f = gState.fill;
    const std::uint16_t sourceWidth = f.patternWidth;
    f.patternWidth = widenedWidth(sourceWidth);
    f.padBits = static_cast<std::uint8_t>((8 - (f.patternWidth & 7)) & 7);
    startPatternRow(sourceWidth);

    const std::int32_t span = std::int32_t{f.destStartBit} + f.fillWidth;
    if (span <= 8) {
        fillNarrowRows(rowBytes, sourceWidth);
    } else if (span <= 16) {
        fillTwoByteRows(rowBytes, sourceWidth);
    } else {
        fillWideRows(rowBytes, sourceWidth);
    }
}

}  // namespace driver
