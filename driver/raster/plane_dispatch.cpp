// The DeviceRecord drawing operations: each points drawTarget at every plane's buffer in turn
// and draws there with ink = colour AND the plane's mask, so that 0 clears the covered dots
// of that plane and the mask sets them.
#include "driver/raster/plane_dispatch.hpp"

#include <algorithm>

#include "driver/base/module_state.hpp"
#include "driver/raster/blit_pattern.hpp"
#include "driver/raster/plot_routines.hpp"

namespace driver {

namespace {

// Leaves drawTarget at the last plane's buffer. A plane count above the four buffers there
// are draws the four: the count comes from the configuration unchecked.
template <class Plot>
void forEachPlane(std::uint16_t colour, Plot plot) {
    const unsigned planes = std::min<unsigned>(gState.planeCount[0], kMaxPlanes);
    unsigned mask = 1;
    for (unsigned plane = 0; plane < planes; ++plane, mask <<= 1) {
        gState.drawTarget = gState.planeBuffer[plane];
        plot(static_cast<std::uint16_t>(colour & mask));
    }
}

}  // namespace

void drawHSpan(std::uint16_t x, std::uint16_t y, std::uint16_t length, std::uint16_t colour) {
    forEachPlane(colour, [&](std::uint16_t ink) { plotHSpan(x, y, length, ink); });
}

void drawRect(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height,
              std::uint16_t colour) {
    forEachPlane(colour, [&](std::uint16_t ink) { plotRect(x, y, width, height, ink); });
}

void drawLine(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1,
              std::uint16_t colour) {
    forEachPlane(colour, [&](std::uint16_t ink) { plotLine(x0, y0, x1, y1, ink); });
}

void drawVLine(std::uint16_t x, std::uint16_t y, std::uint16_t length, std::uint16_t colour) {
    forEachPlane(colour, [&](std::uint16_t ink) { plotVLine(x, y, length, ink); });
}

// Every plane draws the same fill, and between the planes nothing runs but their fills: the
// pattern rows laid out for one plane serve the next, unless the fill has written over them.
void drawPattern(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height,
                 platform::Addr pattern, std::uint16_t colour) {
    bool later = false;
    forEachPlane(colour, [&](std::uint16_t ink) {
        gState.fill.shareImages = later;
        blitPattern(x, y, width, height, pattern, ink);
        later = true;
    });
    gState.fill.shareImages = false;
}

void drawReserved(std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t,
                  std::uint16_t) {}

}  // namespace driver
