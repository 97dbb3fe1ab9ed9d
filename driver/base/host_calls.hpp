// Calls into the host, always through the module's private copies of the host's tables.
#pragma once

#include <cstdint>

#include "driver/base/module_runtime.hpp"
#include "interface/host_interface.hpp"
#include "platform/little_endian.hpp"

namespace driver::host {

// The table copies are zero in the load-time state, so they must be filled before any wrapper here
// runs.
inline Addr serviceSlot(std::size_t slot) {
    return platform::loadU32(gState.services + hostif::kSlotBytes * slot);
}
inline Addr defaultSlot(std::size_t slot) {
    return platform::loadU32(gState.defaultTable + hostif::kSlotBytes * slot);
}

// Failure comes back as a handle that isNone reports. The band code passes a plane's index as the
// tag, and 0 for the column buffer.
inline MemHandle allocMem(std::uint16_t size, std::uint16_t tag) {
    return addressSpace().invoke<hostif::AllocMemFn>(serviceSlot(hostif::service::allocMem),
                                                     hostif::kAllocFlags, size, tag);
}
// The size goes back with the handle, so callers release a block before changing the fields its
// size is computed from.
inline void freeMem(MemHandle handle, std::uint16_t size) {
    addressSpace().invoke<hostif::FreeMemFn>(serviceSlot(hostif::service::freeMem), handle, size);
}
// Yields kNullAddr on failure, which openDevice answers with noMemory.
inline Addr allocFar(std::uint32_t size) {
    return addressSpace().invoke<hostif::AllocFarFn>(serviceSlot(hostif::service::allocFar), size);
}
inline void freeFar(Addr block, std::uint32_t size) {
    addressSpace().invoke<hostif::FreeFarFn>(serviceSlot(hostif::service::freeFar), block, size);
}
inline void mapWindow(MemHandle handle, std::uint16_t window) {
    addressSpace().invoke<hostif::MapWindowFn>(serviceSlot(hostif::service::mapWindow), handle,
                                               window);
}
inline Addr windowPointer(std::uint16_t window) {
    return addressSpace().invoke<hostif::WindowPointerFn>(
        serviceSlot(hostif::service::windowPointer), window);
}
inline std::uint16_t output(std::uint32_t data, std::uint16_t length, std::uint16_t isHandle) {
    return addressSpace().invoke<hostif::OutputFn>(serviceSlot(hostif::service::output), data,
                                                   length, isHandle);
}
// The count has 16 bits, so with passes of 1,000 bytes allocBands plans at most 65 passes a strip.
inline std::uint16_t memAvailable() {
    return addressSpace().invoke<hostif::MemAvailableFn>(serviceSlot(hostif::service::memAvailable),
                                                         0);
}
// This call and queryConfig go through defaultTable, not services.
inline std::uint16_t sendBytes(Addr bytes, std::uint16_t length) {
    return addressSpace().invoke<hostif::SendBytesFn>(defaultSlot(hostif::slot::sendBytes), bytes,
                                                      length);
}
// Answers land at the destination held in each request record, so those must be set first.
// openDevice accepts only 1 from its first query, but anything except 0 from its second.
inline std::uint16_t queryConfig(MemHandle context, Addr requestTable) {
    return addressSpace().invoke<hostif::QueryConfigFn>(defaultSlot(hostif::slot::queryConfig),
                                                        context, requestTable);
}

// The host records whose addresses defaultTable slots 6, 7, 9 and 10 hold.
inline std::uint16_t pitchFlag() {
    // The slot holds an address, not the value: it is loaded first, then the two bytes it points
    // at are resolved.
    return platform::loadU16(resolve(defaultSlot(hostif::slot::fontState), 2));
}
inline std::uint16_t fontWord(std::uint8_t font) {
    // Font words lie two bytes apart, so font 3 is read 6 bytes past fontWords.
    const Addr word =
        platform::addOffset(defaultSlot(hostif::slot::fontState),
                            static_cast<std::uint16_t>(hostif::fontState::fontWords + 2 * font));
    return platform::loadU16(resolve(word, 2));
}
inline MemHandle printerDataHandle() {
    return platform::loadU32(resolve(defaultSlot(hostif::slot::printerData), 4));
}
inline std::uint16_t currentFont() {
    return platform::loadU16(resolve(defaultSlot(hostif::slot::currentFont), 2));
}
inline std::uint16_t printOptionsColour() {
    const Addr colour =
        platform::addOffset(defaultSlot(hostif::slot::printOptions), hostif::printOptions::colour);
    return platform::loadU16(resolve(colour, 2));
}

// Maps `handle` into `window` and returns the window's first byte as an address.
inline Addr mapAndPoint(MemHandle handle, std::uint16_t window) {
    // Mapping comes first because the pointer call names only the window, not the handle.
    mapWindow(handle, window);
    return windowPointer(window);
}

}  // namespace driver::host
