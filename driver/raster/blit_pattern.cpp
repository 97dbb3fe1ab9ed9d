#include "driver/raster/blit_pattern.hpp"

#include <algorithm>

#include "driver/base/module_runtime.hpp"
#include "driver/raster/pattern_fill.hpp"
#include "driver/raster/strip_addressing.hpp"
#include "interface/host_interface.hpp"
#include "platform/little_endian.hpp"

namespace driver {

namespace {

PatternRows readPatternDesc(Addr pattern) {
    namespace desc = hostif::patternDesc;
    const std::uint8_t* record = resolve(pattern, desc::bytes);
    PatternRows rows{};
    rows.width = platform::loadU16(record + desc::width);
    rows.height = platform::loadU16(record + desc::height);
    rows.startRow = platform::loadU16(record + desc::startRow);
    rows.startBit = platform::loadU16(record + desc::startBit);
    // All rows lie in the segment of `bits`, so they are resolved once as one range.
    if (rows.width != 0 && rows.height != 0) {
        rows.bits = resolve(platform::loadU32(record + desc::bits), rows.bytes());
    }
    return rows;
}

}  // namespace

void blitPattern(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h, Addr pattern,
                 std::uint16_t ink) {
    if (platform::isNone(gState.drawTarget)) return;
    const Addr band = mapBand(gState.drawTarget);
    const StripRows strip = currentStrip();
    // Rows compare unsigned: a strip straddling page row 32,768 holds the rows on both sides.
    if (!strip.holds(y) || w == 0 || h == 0) return;
    const PatternRows rows = readPatternDesc(pattern);
    if (rows.bits == nullptr) return;
    const RowRange fillRows{y, std::min<std::uint32_t>(std::uint32_t{y} + h - 1, strip.bottom)};
    fillPattern(bandRows(band, strip, fillRows, gState.rowBytes), x, y, w, h, rows, ink);
}

}  // namespace driver
