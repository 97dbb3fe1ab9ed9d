/*
 * Connects host and module: it keeps copies of the host's services and of the driver table, then
 * writes the module's own addresses over chosen slots of the host's table. The addresses come from
 * gLink, so loadModule has to run first. Three slots receive the address of a state variable
 * instead of an operation, which lets the host reach the live value.
 */
#include "driver/loader/driver_init.hpp"

#include <cstring>

#include "driver/base/module_runtime.hpp"
#include "interface/host_interface.hpp"
#include "platform/little_endian.hpp"

namespace driver {

std::uint16_t driverInit(platform::Addr services, platform::Addr driverTable) {
    std::memcpy(gState.services, resolve(services, hostif::kHostServicesBytes),
                hostif::kHostServicesBytes);
    std::uint8_t* table = resolve(driverTable, hostif::kDriverTableBytes);
    // Copied before the loop below overwrites slots, so defaultTable keeps the entries the host
    // supplied.
    std::memcpy(gState.defaultTable, table, hostif::kDriverTableBytes);

    const OperationAddresses& op = gLink.operations;
    const struct {
        std::size_t slot;
        Addr value;
    } installed[] = {
        {hostif::slot::measureText, op.measureText},
        {hostif::slot::flushLine, op.flushLine},
        {hostif::slot::moveRight, op.moveRight},
        {hostif::slot::openDevice, op.openDevice},
        {hostif::slot::printStrip, op.printStrip},
        {hostif::slot::allocBands, op.allocBands},
        {hostif::slot::clearBands, op.clearBands},
        {hostif::slot::closeDevice, op.closeDevice},
        {hostif::slot::beginGraphics, op.beginGraphics},
        {hostif::slot::rowBytes, stateAddress(gState.rowBytes)},
        {hostif::slot::pinCount, stateAddress(gState.pinCount)},
        {hostif::slot::stripIndex, stateAddress(gState.stripIndex)},
        {hostif::slot::endStripEarly, op.endStripEarly},
    };
    for (const auto& entry : installed)
        platform::storeU32(table + hostif::kSlotBytes * entry.slot, entry.value);
    return 1;
}

}  // namespace driver
