// Typed calls from the host into the module: DriverTable operations, the exposed variables
// and the drawing operations the module placed in a DeviceRecord.
#pragma once

#include <cstdint>

#include "host/runtime/host.hpp"
#include "interface/host_interface.hpp"
#include "platform/little_endian.hpp"

namespace host {

// Calls the module through DriverTable. The slot is read anew at each call, so an address the
// module has put there since the last call is the one that runs.
class DriverCalls {
    // A slot holds a bare 32-bit address that says nothing of its parameters; Sig supplies the
    // function type, so a slot must be paired with its own Sig.
    template <class Sig, class... A>
    auto call(std::size_t slot, A... arguments) {
        return host_.space().invoke<Sig>(host_.driverSlot(slot), arguments...);
    }
    // For slots that hold the address of a variable rather than of code. Two bytes are resolved
    // there, which limits the accessors below to 16-bit variables.
    std::uint8_t* variable(std::size_t slot) {
        return host_.space().resolve(host_.driverSlot(slot), 2);
    }

  public:
    // The host is held by reference and must outlive this object.
    explicit DriverCalls(Host& host) : host_(host) {}

    std::uint16_t measureText(Addr run, std::uint16_t length) {
        return call<hostif::MeasureTextFn>(hostif::slot::measureText, run, length);
    }
    std::uint16_t flushLine() { return call<hostif::FlushLineFn>(hostif::slot::flushLine, 0); }
    std::uint16_t moveRight(std::uint16_t distance) {
        return call<hostif::MoveRightFn>(hostif::slot::moveRight, distance);
    }
    std::uint16_t openDevice(std::uint16_t variant, MemHandle record) {
        return call<hostif::OpenDeviceFn>(hostif::slot::openDevice, variant, record);
    }
    std::uint16_t allocBands(std::uint16_t totalPasses, MemHandle record) {
        return call<hostif::AllocBandsFn>(hostif::slot::allocBands, totalPasses, record);
    }
    void clearBands() { call<hostif::ClearBandsFn>(hostif::slot::clearBands); }
    void closeDevice() { call<hostif::CloseDeviceFn>(hostif::slot::closeDevice); }
    std::uint16_t printStrip() { return call<hostif::PrintStripFn>(hostif::slot::printStrip); }
    std::uint16_t beginGraphics(std::uint16_t trailerByte) {
        return call<hostif::BeginGraphicsFn>(hostif::slot::beginGraphics, trailerByte);
    }
    void endStripEarly() { call<hostif::EndStripEarlyFn>(hostif::slot::endStripEarly); }

    // Writes through the address in the slot: the variable it points at changes, while the slot
    // itself stays as it was.
    void setRowBytes(std::uint16_t value) {
        platform::storeU16(variable(hostif::slot::rowBytes), value);
    }
    void setStripIndex(std::uint16_t value) {
        platform::storeU16(variable(hostif::slot::stripIndex), value);
    }
    // Loaded afresh at each call, so a value the module has changed since is seen.
    std::uint16_t pinCount() { return platform::loadU16(variable(hostif::slot::pinCount)); }

  private:
    Host& host_;
};

// The drawing operations of a DeviceRecord, read once after openDevice: all but the sixth,
// drawReserved, which does nothing.
class DeviceOps {
  public:
    // The record must be filled before this runs: the addresses are copied out here, and later
    // changes to the record go unnoticed. resolveHandle faults when fewer than minimumBytes bytes
    // are left at the handle.
    DeviceOps(Host& host, MemHandle record) : host_(host) {
        const std::uint8_t* bytes = host.resolveHandle(record, hostif::device::minimumBytes);
        hspan_ = platform::loadU32(bytes + hostif::device::drawHSpan);
        rect_ = platform::loadU32(bytes + hostif::device::drawRect);
        line_ = platform::loadU32(bytes + hostif::device::drawLine);
        vline_ = platform::loadU32(bytes + hostif::device::drawVLine);
        pattern_ = platform::loadU32(bytes + hostif::device::drawPattern);
    }

    // Like its siblings below, invokes the copied address directly, without a look at DriverTable.
    void hspan(std::uint16_t x, std::uint16_t y, std::uint16_t length, std::uint16_t colour) {
        host_.space().invoke<hostif::DrawHSpanFn>(hspan_, x, y, length, colour);
    }
    void rect(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
              std::uint16_t colour) {
        host_.space().invoke<hostif::DrawRectFn>(rect_, x, y, w, h, colour);
    }
    void line(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1,
              std::uint16_t colour) {
        host_.space().invoke<hostif::DrawLineFn>(line_, x0, y0, x1, y1, colour);
    }
    void vline(std::uint16_t x, std::uint16_t y, std::uint16_t length, std::uint16_t colour) {
        host_.space().invoke<hostif::DrawVLineFn>(vline_, x, y, length, colour);
    }
    // The descriptor is passed as an address, so it must lie in memory mapped in the host's
    // address space, such as a block from allocateScratch.
    void pattern(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
                 Addr descriptor, std::uint16_t colour) {
        host_.space().invoke<hostif::DrawPatternFn>(pattern_, x, y, w, h, descriptor, colour);
    }

  private:
    Host& host_;
    // Addresses of code in the host's address space, not native pointers; invoke turns them into
    // calls.
    Addr hspan_, rect_, line_, vline_, pattern_;
};

}  // namespace host
