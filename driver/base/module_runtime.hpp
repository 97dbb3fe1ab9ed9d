// The module's view of the machine it runs on: its address space, its own segments and the
// code addresses of its operations, all fixed when the image is loaded.
#pragma once

#include <cstdint>

#include "driver/base/module_state.hpp"
#include "platform/address_space.hpp"

namespace driver {

struct OperationAddresses {
    Addr driverInit, measureText, flushLine, moveRight, openDevice, printStrip, allocBands,
        clearBands, closeDevice, beginGraphics, endStripEarly;
    Addr drawHSpan, drawRect, drawLine, drawVLine, drawPattern, drawReserved;
};

struct ModuleLink {
    platform::AddressSpace* space = nullptr;
    std::uint16_t codeSegment = 0;
    std::uint16_t dataSegment = 0;
    OperationAddresses operations{};
};

// Set by the loader when the module is loaded into an address space.
extern ModuleLink gLink;

inline platform::AddressSpace& addressSpace() {
    return *gLink.space;
}

// The four-byte address of a field of the module state.
template <class T>
Addr stateAddress(const T& field) {
    const auto offset = reinterpret_cast<const std::uint8_t*>(&field) -
                        reinterpret_cast<const std::uint8_t*>(&gState);
    return platform::makeAddr(gLink.dataSegment, static_cast<std::uint16_t>(offset));
}

inline std::uint8_t* resolve(Addr address, std::uint32_t length) {
    return gLink.space->resolve(address, length);
}

}  // namespace driver
