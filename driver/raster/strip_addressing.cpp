#include "driver/raster/strip_addressing.hpp"

#include "driver/base/host_calls.hpp"
#include "platform/fault.hpp"

namespace driver {

namespace {

constexpr std::uint16_t kBandWindow = 3;

}  // namespace

Addr mapBand(MemHandle handle) {
    return host::mapAndPoint(handle, kBandWindow);
}

void bandRowsOutsideSegment(RowRange range, std::uint16_t rowBytes) {
    platform::fault("strip rows %u..%u of %u bytes leave the plane buffer's segment", range.first,
                    range.last, rowBytes);
}

}  // namespace driver
