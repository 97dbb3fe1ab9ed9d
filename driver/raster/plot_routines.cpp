// Each routine maps drawTarget once, resolves the strip rows its figure touches once, and
// hands them to its plain-memory kernel. Figures are clipped to the strip and to the row, so
// a call the host should not have made draws what lies inside and nothing else.
#include "driver/raster/plot_routines.hpp"

#include <algorithm>

#include "driver/base/module_runtime.hpp"
#include "driver/raster/plot_kernels.hpp"
#include "driver/raster/strip_addressing.hpp"

namespace driver {

namespace {

// Draws with `kernel` into the strip rows of page rows first..last, resolved in the plane
// buffer mapped at `band`; nothing when the strip holds none of them.
template <class Kernel>
void inStripRows(Addr band, std::uint32_t first, std::uint32_t last, Kernel kernel) {
    const StripRows strip = currentStrip();
    const RowRange rows = strip.overlap(first, last);
    if (!rows.empty()) kernel(bandRows(band, strip, rows, gState.rowBytes));
}

}  // namespace

void plotVLine(std::uint16_t x, std::uint16_t y, std::uint16_t length, std::uint16_t ink) {
    if (platform::isNone(gState.drawTarget)) return;
    const Addr band = mapBand(gState.drawTarget);
    if (length == 0) return;
    inStripRows(band, y, std::uint32_t{y} + length - 1,
                [&](const BandView& view) { vlineDots(view, x, y, length, ink != 0); });
}

void plotHSpan(std::uint16_t x, std::uint16_t y, std::uint16_t length, std::uint16_t ink) {
    if (platform::isNone(gState.drawTarget)) return;
    const Addr band = mapBand(gState.drawTarget);
    if (length == 0) return;
    inStripRows(band, y, y, [&](const BandView& view) { hspanDots(view, x, y, length, ink != 0); });
}

// One mapping serves every row: mapping the same buffer again for each row shows the same
// memory and would only cost host calls.
void plotRect(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height,
              std::uint16_t ink) {
    if (platform::isNone(gState.drawTarget)) return;
    const Addr band = mapBand(gState.drawTarget);
    if (width == 0 || height == 0) return;
    inStripRows(band, y, std::uint32_t{y} + height - 1,
                [&](const BandView& view) { rectDots(view, x, y, width, height, ink != 0); });
}

void plotLine(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1,
              std::uint16_t ink) {
    if (platform::isNone(gState.drawTarget)) return;
    const Addr band = mapBand(gState.drawTarget);
    inStripRows(band, std::min(y0, y1), std::max(y0, y1),
                [&](const BandView& view) { lineDots(view, x0, y0, x1, y1, ink != 0); });
}

}  // namespace driver
