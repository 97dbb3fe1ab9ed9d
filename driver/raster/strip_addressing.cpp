#include "driver/raster/strip_addressing.hpp"

#include <algorithm>

#include "driver/frame/host_calls.hpp"
#include "driver/frame/module_runtime.hpp"
#include "platform/fault.hpp"

namespace driver {

namespace {

constexpr std::uint32_t kLastPageRow = 0xFFFF;
constexpr std::uint16_t kBandWindow = 3;

}  // namespace

std::optional<RowRange> StripRows::overlap(std::uint32_t first, std::uint32_t last) const {
    const RowRange range{std::max(first, top), std::min(last, bottom)};
    if (range.first > range.last) return std::nullopt;
    return range;
}

StripRows stripRows(std::uint16_t stripIndex, std::uint16_t rowsPerStrip) {
    // Page rows are 16-bit, so the last strip of a page ends at row 0xFFFF; taking stripBottom
    // modulo 2^16 there would make the strip seem to hold no rows and drop its dots.
    const std::uint32_t top = std::uint32_t{stripIndex} * rowsPerStrip;
    if (rowsPerStrip == 0 || top > kLastPageRow) return StripRows{1, 0};
    return StripRows{top, std::min(top + rowsPerStrip - 1, kLastPageRow)};
}

StripRows currentStrip() {
    return stripRows(gState.stripIndex, gState.rowsPerStrip);
}

Addr mapBand(MemHandle handle) {
    return host::mapAndPoint(handle, kBandWindow);
}

BandView bandRows(Addr band, const StripRows& strip, RowRange range, std::uint16_t rowBytes) {
    const std::uint32_t offset = (range.first - strip.top) * rowBytes;
    const std::uint32_t length = (range.last - range.first + 1) * rowBytes;
    // A buffer lies in one segment: an offset past 16 bits would wrap onto other rows.
    if (platform::offsetOf(band) + offset + length > platform::kSegmentLimit) {
        platform::fault("strip rows %u..%u of %u bytes leave the plane buffer's segment",
                        range.first, range.last, rowBytes);
    }
    const Addr first = platform::addOffset(band, static_cast<std::uint16_t>(offset));
    return BandView{resolve(first, length), range.first, range.last, rowBytes};
}

}  // namespace driver
