/*
 * Maps plane buffers into the shared bands window for the drawing routines, and raises the fault
 * that ends a draw whose rows overrun the segment.
 */
#include "driver/raster/strip_addressing.hpp"

#include "driver/base/host_calls.hpp"
#include "driver/base/module_windows.hpp"
#include "platform/fault.hpp"

namespace driver {

Addr mapBand(MemHandle handle) {
    return host::mapAndPoint(handle, window::bands);
}

void bandRowsOutsideSegment(RowRange range, std::uint16_t rowBytes) {
    platform::fault("strip rows %u..%u of %u bytes leave the plane buffer's segment", range.first,
                    range.last, rowBytes);
}

}  // namespace driver
