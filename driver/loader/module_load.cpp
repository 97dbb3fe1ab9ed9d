// Loading the module into an address space: the equivalent of applying a load module's
// relocations. Every address that names the module's code or data is fixed here.
#include "driver/loader/module_load.hpp"

#include "driver/base/module_runtime.hpp"
#include "driver/device/device_ops.hpp"
#include "driver/loader/driver_init.hpp"
#include "driver/output/output_ops.hpp"
#include "driver/raster/plane_dispatch.hpp"
#include "driver/text/measure_text.hpp"
#include "driver/text/text_commands.hpp"
#include "interface/host_interface.hpp"
#include "platform/little_endian.hpp"

namespace driver {

namespace {

// Holds usable words only between loadModule and unloadModule; its own address never changes, so
// the image record can point to it before any load.
alignas(2) std::uint8_t gEntryRecord[hostif::kEntryRecordBytes];

// Gives each operation an address in the segment `code` and keeps it in gLink.operations, from
// where driverInit copies the host's slots. An operation added to driverInit's list must be
// registered here too.
void registerOperations(platform::AddressSpace& space, std::uint16_t code) {
    OperationAddresses& op = gLink.operations;
    // driverInit comes first: the entry record's offset word names it.
    op.driverInit = space.registerAs<hostif::DriverInitFn>(code, &driverInit, "driverInit");
    op.measureText = space.registerAs<hostif::MeasureTextFn>(code, &measureText, "measureText");
    op.flushLine = space.registerAs<hostif::FlushLineFn>(code, &flushLine, "flushLine");
    op.moveRight = space.registerAs<hostif::MoveRightFn>(code, &moveRight, "moveRight");
    op.openDevice = space.registerAs<hostif::OpenDeviceFn>(code, &openDevice, "openDevice");
    op.printStrip = space.registerAs<hostif::PrintStripFn>(code, &printStrip, "printStrip");
    op.allocBands = space.registerAs<hostif::AllocBandsFn>(code, &allocBands, "allocBands");
    op.clearBands = space.registerAs<hostif::ClearBandsFn>(code, &clearBands, "clearBands");
    op.closeDevice = space.registerAs<hostif::CloseDeviceFn>(code, &closeDevice, "closeDevice");
    op.beginGraphics =
        space.registerAs<hostif::BeginGraphicsFn>(code, &beginGraphics, "beginGraphics");
    op.endStripEarly =
        space.registerAs<hostif::EndStripEarlyFn>(code, &endStripEarly, "endStripEarly");
    // driverInit puts none of the draw operations from here on into the host's table.
    op.drawHSpan = space.registerAs<hostif::DrawHSpanFn>(code, &drawHSpan, "drawHSpan");
    op.drawRect = space.registerAs<hostif::DrawRectFn>(code, &drawRect, "drawRect");
    op.drawLine = space.registerAs<hostif::DrawLineFn>(code, &drawLine, "drawLine");
    op.drawVLine = space.registerAs<hostif::DrawVLineFn>(code, &drawVLine, "drawVLine");
    op.drawPattern = space.registerAs<hostif::DrawPatternFn>(code, &drawPattern, "drawPattern");
    op.drawReserved = space.registerAs<hostif::DrawReservedFn>(code, &drawReserved, "drawReserved");
}

}  // namespace

// The order matters: the state is reset before any address is written into it, both segments exist
// before stateAddress is first called, and the entry record comes last because it names them.
// State and link are globals, so one load is held at a time; loading again without unloading
// forgets the earlier segments, which unloadModule needs in order to release them.
void loadModule(platform::AddressSpace& space) {
    // Assigned in place, so leftovers of an earlier load vanish while gState stays at the address
    // mapped below.
    gState = moduleStateAtLoad();
    gLink = ModuleLink{};
    gLink.space = &space;
    gLink.codeSegment = space.newCodeSegment("module code");
    gLink.dataSegment =
        space.mapData(reinterpret_cast<std::uint8_t*>(&gState), sizeof gState, "module data");
    registerOperations(space, gLink.codeSegment);

    // requestTableA's destinations are constant: they name module variables.
    const Addr destinationsA[kRequestsA - 1] = {
        stateAddress(gState.planeCount),   stateAddress(gState.columnBufferSize),
        stateAddress(gState.fontDataSize), stateAddress(gState.fontBlockSizes),
        stateAddress(gState.passHeader),   stateAddress(gState.pinCount),
        stateAddress(gState.setupCommand), stateAddress(gState.advanceCommand),
    };
    // Destination k belongs to request k, so the order above has to follow the key lists: index 5,
    // for example, pairs key 0x107 with pinCount. The end entry gets no destination.
    for (std::size_t k = 0; k + 1 < kRequestsA; ++k) {
        gState.requestTableA[k].destination = destinationsA[k];
    }

    // Three 16-bit words, low byte first: driverInit's offset, the code segment and the data
    // segment.
    platform::storeU16(gEntryRecord + 0, platform::offsetOf(gLink.operations.driverInit));
    platform::storeU16(gEntryRecord + 2, gLink.codeSegment);
    platform::storeU16(gEntryRecord + 4, gLink.dataSegment);
}

void unloadModule(platform::AddressSpace& space) {
    space.release(gLink.dataSegment);
    space.release(gLink.codeSegment);
    // Cleared only after both releases, which read their segments from it.
    gLink = ModuleLink{};
}

const std::uint8_t* entryRecord() {
    return gEntryRecord;
}

namespace {
// The image's callbacks take a pointer and dereference it at once, so `space` must not be null.
void loadImage(platform::AddressSpace* space) {
    loadModule(*space);
}
void unloadImage(platform::AddressSpace* space) {
    unloadModule(*space);
}
}  // namespace

const hostif::ModuleImage& moduleImage() {
    // Built on the first call, so the exported copy can be initialised from it whatever the order
    // of static initialisation. It holds addresses only, and a copy therefore leads to the same
    // entry record.
    static const hostif::ModuleImage image = {hostif::kModuleImageMagic,
                                              hostif::kModuleImageVersion, gEntryRecord, &loadImage,
                                              &unloadImage};
    return image;
}

}  // namespace driver
