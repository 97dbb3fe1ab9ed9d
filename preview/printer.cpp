/*
 * Keeps the state of the simulated printer and gives the command handlers shared helpers for
 * reading parameters, placing dots and moving the head. A dot passes through keepsDot, which drops
 * what lies outside the picture, then reach, which grows the page, and only then setDot. Dropped
 * dots at most cause a warning, while a page that cannot grow is reported as a failure through the
 * shared diagnostics.
 */
#include "preview/printer.hpp"

#include <algorithm>

namespace preview {

Printer::Printer(const RenderOptions& renderOptions, PageSequence& pageSequence,
                 Diagnostics& diagnosticsOut, TextPrinter& textPrinter)
    : options(renderOptions),
      family(renderOptions.grid.pins >= 24 ? Family::TwentyFourPin : Family::NinePin),
      pages(pageSequence),
      diagnostics(diagnosticsOut),
      text(textPrinter) {
    // Needs family, which the initialiser list has already set from the pin count.
    resetPrinter(state, family);
}

std::optional<std::span<const std::uint8_t>> Printer::parameters(ByteReader& in, std::size_t count,
                                                                 std::size_t offset,
                                                                 const std::string& command) {
    auto bytes = in.take(count);
    if (!bytes) diagnostics.endedInside(offset, command);
    return bytes;
}

// Asked for every dot: the warnings are made once, not for each dot passed over, which
// made a line of large glyphs far right take seconds.
bool Printer::keepsDot(std::int64_t column, std::int64_t row, std::size_t offset) {
    if (row < 0) {
        static const std::string above =
            "dots above the top of the page (after a reverse feed) are not shown";
        diagnostics.warnOnce("above", offset, above);
        return false;
    }
    if (column >= kMaxPictureWidth) {
        static const std::string right = "dots further right than " +
                                         std::to_string(kMaxPictureWidth) +
                                         " dots, the widest picture, are not shown";
        diagnostics.warnOnce("right", offset, right);
        return false;
    }
    // Dots left of column 0 are dropped without a warning.
    return column >= 0;
}

bool Printer::reach(std::int64_t column, std::int64_t row, std::size_t offset) {
    column = std::clamp<std::int64_t>(column, 0, kMaxPictureWidth - 1);
    // Nothing to make room for: keepsDot drops such dots, and rendering goes on.
    if (row < 0) return true;
    // The limit is tested before the cast, so a huge row cannot wrap to a small one.
    if (row < kMaxPictureHeight &&
        pages.canvas().reach(static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(row))) {
        pages.markPrinted();
        return true;
    }
    diagnostics.fail(offset, "page " + std::to_string(pages.pagesDone() + 1) +
                                 " would hold dots down to row " + std::to_string(row) +
                                 ", more than a picture holds (see the limits); cut it with "
                                 "--page-length");
    return false;
}

void Printer::moveHeadTo(Units x) {
    // The whole move is ignored, not shortened to the margin; a move too far right stops at
    // kFarthestPosition instead.
    if (x < state.leftMargin) return;
    state.x = std::min(x, kFarthestPosition);
}

}  // namespace preview
