#include "host/print/sweep_plan.hpp"

#include <algorithm>

namespace host {

std::vector<SweepBand> planSweep(const std::vector<bool>& inkedRows,
                                 const std::vector<SweepLine>& lines, std::uint32_t pins,
                                 std::uint32_t unitsPerRow) {
    const auto rows = static_cast<std::uint32_t>(inkedRows.size());
    auto nextInked = [&](std::uint32_t from) {
        while (from < rows && !inkedRows[from]) ++from;
        return from;
    };
    std::vector<SweepBand> bands;
    std::uint32_t covered = 0;  // every inked row above this one is printed
    std::size_t next = 0;
    for (;;) {
        const std::uint32_t inked = nextInked(covered);
        const bool inkLeft = inked < rows;
        if (next < lines.size() &&
            (!inkLeft || lines[next].position <= std::int64_t{inked} * unitsPerRow)) {
            SweepBand band;
            band.line = next;
            const SweepLine& line = lines[next++];
            if (line.carries && line.position % unitsPerRow == 0) {
                band.top = static_cast<std::uint32_t>(line.position / unitsPerRow);
                band.firstRow = std::max(covered, band.top);
                band.endRow = std::min(band.top + pins, rows);
                // The graphics it holds, when they end within its reach: what reaches on
                // below it prints in passes of its own, which a pass of text would then only
                // have to be sent back for (graphics print in one direction).
                const bool inReach = band.endRow >= rows || !inkedRows[band.endRow];
                if (inReach && nextInked(band.firstRow) < band.endRow) {
                    covered = band.endRow;
                } else {
                    band.firstRow = band.endRow = 0;
                }
            }
            bands.push_back(band);
        } else if (inkLeft) {
            bands.push_back({inked, inked, std::min(inked + pins, rows), std::nullopt});
            covered = bands.back().endRow;
        } else {
            break;
        }
    }
    return bands;
}

}  // namespace host
