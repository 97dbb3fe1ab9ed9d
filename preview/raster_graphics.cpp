// ESC/P2 raster graphics, as the standard raster drivers send them:
// ESC . c v h m nL nH data: m rows of n dots, row after row, ceil(n/8) bytes each with the
// most significant bit leftmost; rows v/3600 inch apart, dots h/3600 inch apart. c = 0 sends
// the bytes as they are, c = 1 run-length encoded. The head moves right by the row's width
// and the paper does not move.
#include <span>
#include <vector>

#include "preview/printer.hpp"

namespace preview {

namespace {

constexpr std::uint8_t kUncompressed = 0;
constexpr std::uint8_t kRunLength = 1;
constexpr std::uint8_t kLiteralRunsBelow = 128;  // counters 0-127: counter + 1 literal bytes
constexpr int kRepeatBase = 257;                 // counters 128-255: 257 - counter repeats

// Decodes run-length data until `bytes` holds `needed` bytes or the stream ends. A run that
// goes past the band's end is read whole, as the printer reads it, and its excess dropped.
void decodeRuns(Printer& printer, ByteReader& in, std::size_t needed, std::size_t offset,
                std::vector<std::uint8_t>* bytes) {
    while (bytes->size() < needed) {
        const auto counter = in.next();
        if (!counter) return;
        if (*counter < kLiteralRunsBelow) {
            const std::size_t count = *counter + 1u;
            const auto literal = in.takeUpTo(count);
            bytes->insert(bytes->end(), literal.begin(), literal.end());
            if (literal.size() < count) return;
        } else {
            const auto repeated = in.next();
            if (!repeated) return;
            bytes->insert(bytes->end(), kRepeatBase - *counter, *repeated);
        }
    }
    if (bytes->size() > needed) {
        printer.diagnostics.warnOnce("run past band", offset,
                                     "ESC . run-length data runs past the end of its band; the "
                                     "excess is dropped");
        bytes->resize(needed);
    }
}

bool drawRows(Printer& printer, std::span<const std::uint8_t> bytes, std::size_t rowBytes,
              std::uint32_t dotsPerRow, Units rowStep, Units dotStep, std::size_t offset) {
    const Units x0 = printer.state.x;
    const Units y0 = printer.pages.y();
    const std::size_t rows = rowBytes == 0 ? 0 : bytes.size() / rowBytes;
    for (std::size_t r = 0; r < rows; ++r) {
        const std::uint8_t* row = bytes.data() + r * rowBytes;
        std::size_t last = rowBytes;
        while (last > 0 && row[last - 1] == 0) --last;
        if (last == 0) continue;
        const std::int64_t pageRow = printer.pages.rowOf(y0 + static_cast<Units>(r) * rowStep);
        const auto lastDot = static_cast<Units>(std::min<std::size_t>(last * 8, dotsPerRow) - 1);
        if (!printer.reach(printer.columnOf(x0 + lastDot * dotStep), pageRow, offset)) {
            return false;
        }
        for (std::size_t j = 0; j < last; ++j) {
            if (row[j] == 0) continue;
            for (int bit = 0; bit < 8; ++bit) {
                const std::size_t dot = j * 8 + bit;
                if ((row[j] & (0x80 >> bit)) == 0 || dot >= dotsPerRow) continue;
                const std::int64_t column =
                    printer.columnOf(x0 + static_cast<Units>(dot) * dotStep);
                if (printer.keepsDot(column, pageRow, offset)) printer.setDot(column, pageRow);
            }
        }
    }
    return true;
}

bool rasterGraphics(Printer& printer, ByteReader& in, std::size_t offset) {
    auto p = printer.parameters(in, 6, offset, "ESC .");
    if (!p) return false;
    const std::uint8_t compression = (*p)[0];
    const Units rowStep = (*p)[1] * inchOver(3600);
    const Units dotStep = (*p)[2] * inchOver(3600);
    const std::uint32_t rows = (*p)[3];
    const std::uint32_t dotsPerRow = wordAt(*p, 4);
    if (compression != kUncompressed && compression != kRunLength) {
        // Without the encoding the data's length is unknown: nothing after it can be read.
        printer.diagnostics.stopAt(offset, "ESC . with compression " + std::to_string(compression) +
                                               " is not understood (only 0 and 1 are)");
        return false;
    }
    const std::size_t rowBytes = (dotsPerRow + 7) / 8;
    const std::size_t needed = rowBytes * rows;
    // Uncompressed data is drawn where it lies in the stream; run-length data is decoded first.
    std::vector<std::uint8_t> decoded;
    std::span<const std::uint8_t> bytes;
    if (compression == kUncompressed) {
        bytes = in.takeUpTo(needed);
    } else {
        decoded.reserve(needed);
        decodeRuns(printer, in, needed, offset, &decoded);
        bytes = decoded;
    }
    if (rowStep == 0 || dotStep == 0) {
        printer.diagnostics.warnOnce("raster zero step", offset,
                                     "ESC . with a zero dot or row pitch; its dots are skipped");
    } else if (!drawRows(printer, bytes, rowBytes, dotsPerRow, rowStep, dotStep, offset)) {
        return false;
    }
    if (bytes.size() < needed) {
        printer.diagnostics.endedInside(offset, "ESC .");
        return false;
    }
    if (rowStep != 0) printer.state.lastRasterRow = rowStep;
    const Units x1 = printer.state.x + static_cast<Units>(dotsPerRow) * dotStep;
    if (dotStep != 0) {
        printer.pages.tally().columns(printer.state, printer.state.x, x1, printer.pages.y(),
                                      std::uint32_t(kUnitsPerInch / dotStep), dotsPerRow);
    }
    printer.moveHeadTo(x1);
    return true;
}

}  // namespace

void addRasterCommands(EscapeTable& table) {
    table['.'] = rasterGraphics;
}

}  // namespace preview
