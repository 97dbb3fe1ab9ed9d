/*
 * Gives a module the surroundings it runs in: two tables of 32-bit slots, the records they point
 * at, and the services behind them. The constructor lays tables and records out in one mapped
 * segment and registers the services as code addresses. A call from the module lands in a plain
 * function, which finds the running host through a process-wide pointer and hands over to the
 * method of that host. The methods check handles and windows, turn to the memory manager, sink or
 * configuration database, and note the call when recording is on.
 */
#include "host/runtime/host.hpp"

#include <cstdio>
#include <cstring>
#include <string>

#include "interface/host_interface.hpp"
#include "platform/fault.hpp"
#include "platform/little_endian.hpp"

namespace host {

namespace {

// Set by the constructor and cleared by the destructor. The service functions carry no host
// argument, so this pointer is their way to the object.
Host* gCurrent = nullptr;

// Byte layout of the host's records segment.
namespace layout {
// Offsets from the start of the records segment. They serve both as native offsets into records_
// and as the offset part of addresses given to the module, so the two views must stay the same.
constexpr std::uint16_t services = 0x000;
constexpr std::uint16_t driverTable = 0x0E0;
constexpr std::uint16_t fontState = 0x140;
constexpr std::uint16_t printerData = 0x380;
// Follows printerData directly, which takes the four bytes 0x380 to 0x383.
constexpr std::uint16_t currentFont = 0x384;
constexpr std::uint16_t printOptions = 0x390;
constexpr std::uint32_t bytes = 0x400;
// A table that grew past the start of its neighbour would overwrite it when filled; these stop the
// build instead.
static_assert(driverTable >= services + hostif::kHostServicesBytes);
static_assert(fontState >= driverTable + hostif::kDriverTableBytes);
static_assert(printerData >= fontState + hostif::fontState::bytes);
static_assert(bytes >= printOptions + hostif::printOptions::bytes);
}  // namespace layout

// The services as entry points: plain functions reaching the current host.
MemHandle serviceAllocMem(std::uint16_t flags, std::uint16_t size, std::uint16_t tag) {
    return Host::current().allocMem(flags, size, tag);
}
void serviceFreeMem(MemHandle handle, std::uint16_t size) {
    Host::current().freeMem(handle, size);
}
Addr serviceAllocFar(std::uint32_t size) {
    return Host::current().allocFar(size);
}
std::uint16_t serviceFreeFar(Addr block, std::uint32_t size) {
    return Host::current().freeFar(block, size);
}
void serviceMapWindow(MemHandle handle, std::uint16_t window) {
    Host::current().mapWindow(handle, window);
}
Addr serviceWindowPointer(std::uint16_t window) {
    return Host::current().windowPointer(window);
}
std::uint16_t serviceOutput(std::uint32_t data, std::uint16_t length, std::uint16_t isHandle) {
    return Host::current().output(data, length, isHandle);
}
// The service's signature has a parameter, which plays no part in the answer.
std::uint16_t serviceMemAvailable(std::uint16_t) {
    Host& host = Host::current();
    return host.memory().available();
}
std::uint16_t serviceSendBytes(Addr bytes, std::uint16_t length) {
    return Host::current().sendBytes(bytes, length);
}
std::uint16_t serviceQueryConfig(MemHandle context, Addr table) {
    return Host::current().queryConfig(context, table);
}

}  // namespace

// The order matters: the records must exist and both segments must be known before buildTables,
// which writes into the records and puts segment numbers into addresses.
Host::Host(HostOptions options) : memory_(space_, options.memoryBudget) {
    if (gCurrent != nullptr) platform::fault("a second host was started while one runs");
    gCurrent = this;
    // Each window gets its segment here, empty at first. mapWindow later changes what lies behind
    // the segment, not its number.
    for (auto& window : windows_) window = space_.mapData(nullptr, 0, "window");
    records_ = std::make_unique<std::uint8_t[]>(layout::bytes);
    std::memset(records_.get(), 0, layout::bytes);
    recordsSegment_ = space_.mapData(records_.get(), layout::bytes, "host records");
    codeSegment_ = space_.newCodeSegment("host code");
    buildTables();
}

// Scratch segments are released while their bytes still exist, since the members go after this
// body has run. Clearing the pointer lets another host start.
Host::~Host() {
    for (std::uint16_t segment : scratchSegments_) space_.release(segment);
    gCurrent = nullptr;
}

// Faults when no host is running, so a service called too early or too late is reported rather
// than reaching through a null pointer.
Host& Host::current() {
    if (gCurrent == nullptr) platform::fault("a host service was called with no host running");
    return *gCurrent;
}

void Host::buildTables() {
    // Each table starts as traps that name their slot if ever called, and then the slots
    // the host fills are set.
    auto fillWithTraps = [&](std::uint8_t* table, std::size_t slots, const std::string& name) {
        for (std::size_t slot = 0; slot < slots; ++slot) {
            // The slot number goes into the trap's name: slot 3 of the services becomes "host
            // service 3".
            const Addr trap = space_.registerTrap(codeSegment_, name + std::to_string(slot));
            platform::storeU32(table + hostif::kSlotBytes * slot, trap);
        }
    };
    std::uint8_t* services = records_.get() + layout::services;
    fillWithTraps(services, hostif::kHostServicesSlots, "host service ");
    auto setService = [&](std::size_t slot, Addr code) {
        platform::storeU32(services + hostif::kSlotBytes * slot, code);
    };
    namespace s = hostif::service;
    setService(s::allocMem,
               space_.registerAs<hostif::AllocMemFn>(codeSegment_, &serviceAllocMem, "allocMem"));
    setService(s::freeMem,
               space_.registerAs<hostif::FreeMemFn>(codeSegment_, &serviceFreeMem, "freeMem"));
    setService(s::allocFar,
               space_.registerAs<hostif::AllocFarFn>(codeSegment_, &serviceAllocFar, "allocFar"));
    setService(s::freeFar,
               space_.registerAs<hostif::FreeFarFn>(codeSegment_, &serviceFreeFar, "freeFar"));
    setService(s::mapWindow, space_.registerAs<hostif::MapWindowFn>(codeSegment_, &serviceMapWindow,
                                                                    "mapWindow"));
    setService(s::windowPointer, space_.registerAs<hostif::WindowPointerFn>(
                                     codeSegment_, &serviceWindowPointer, "windowPointer"));
    setService(s::output,
               space_.registerAs<hostif::OutputFn>(codeSegment_, &serviceOutput, "output"));
    setService(s::memAvailable, space_.registerAs<hostif::MemAvailableFn>(
                                    codeSegment_, &serviceMemAvailable, "memAvailable"));

    // DriverTable: the host's defaults. Slots the module replaces or never uses keep their
    // traps.
    std::uint8_t* table = records_.get() + layout::driverTable;
    // Traps go in first, because filling them after the setSlot calls would wipe out the defaults.
    fillWithTraps(table, hostif::kDriverTableSlots, "host default of DriverTable slot ");
    auto setSlot = [&](std::size_t slot, Addr value) {
        platform::storeU32(table + hostif::kSlotBytes * slot, value);
    };
    namespace d = hostif::slot;
    setSlot(d::sendBytes,
            space_.registerAs<hostif::SendBytesFn>(codeSegment_, &serviceSendBytes, "sendBytes"));
    setSlot(d::queryConfig, space_.registerAs<hostif::QueryConfigFn>(
                                codeSegment_, &serviceQueryConfig, "queryConfig"));
    // These four slots hold addresses of data in the records segment, not of code. The setters
    // below write to the same bytes, so the module sees a change without the slot being touched.
    setSlot(d::fontState, platform::makeAddr(recordsSegment_, layout::fontState));
    setSlot(d::printerData, platform::makeAddr(recordsSegment_, layout::printerData));
    setSlot(d::currentFont, platform::makeAddr(recordsSegment_, layout::currentFont));
    setSlot(d::printOptions, platform::makeAddr(recordsSegment_, layout::printOptions));
    // A copy, taken last so that it holds traps and defaults together; later writes to the live
    // table leave it alone.
    defaultTable_.assign(table, table + hostif::kDriverTableBytes);
}

Addr Host::servicesAddress() const {
    return platform::makeAddr(recordsSegment_, layout::services);
}
Addr Host::driverTableAddress() const {
    return platform::makeAddr(recordsSegment_, layout::driverTable);
}
// A view of the live table, not a copy: writing through it changes what driverSlot returns next.
std::span<std::uint8_t> Host::driverTable() {
    return {records_.get() + layout::driverTable, hostif::kDriverTableBytes};
}
// Slots are read by number, not by byte offset; kSlotBytes does the scaling.
std::uint32_t Host::driverSlot(std::size_t slot) const {
    return platform::loadU32(records_.get() + layout::driverTable + hostif::kSlotBytes * slot);
}

void Host::setPitchFlag(std::uint16_t flag) {
    platform::storeU16(records_.get() + layout::fontState + hostif::fontState::pitchFlag, flag);
}
// Font words lie two bytes apart, so font 3 has its word 6 bytes after the first.
void Host::setFontWord(std::uint8_t font, std::uint16_t word) {
    platform::storeU16(records_.get() + layout::fontState + hostif::fontState::fontWords + 2 * font,
                       word);
}
void Host::setCurrentFont(std::uint16_t font) {
    platform::storeU16(records_.get() + layout::currentFont, font);
}
void Host::setColourPrinting(std::uint16_t value) {
    platform::storeU16(records_.get() + layout::printOptions + hostif::printOptions::colour, value);
}
// The stored handle also serves as the key to queryConfig, which refuses a context that differs
// from it.
void Host::setPrinterData(MemHandle handle) {
    platform::storeU32(records_.get() + layout::printerData, handle);
}
MemHandle Host::printerData() const {
    return platform::loadU32(records_.get() + layout::printerData);
}

// The block belongs to the host and lasts until the host is destroyed. It starts as zeros, and its
// address has offset 0 in a segment of its own.
Addr Host::allocateScratch(std::uint16_t size) {
    auto bytes = std::make_unique<std::uint8_t[]>(size == 0 ? 2 : size);
    const std::uint16_t segment = space_.mapData(bytes.get(), size, "host scratch");
    // Growth of this vector moves the owning pointers but not the bytes, so the mapping made above
    // stays valid.
    scratchBlocks_.push_back(std::move(bytes));
    scratchSegments_.push_back(segment);
    return platform::makeAddr(segment, 0);
}

// Arguments a service does not have are passed as 0 by the callers.
void Host::record(HostCall::Service service, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                  std::uint32_t result) {
    if (recording_) calls_.push_back(HostCall{service, {a, b, c}, result});
}

// Counts what was recorded, so calls made while recording was off are missing from the figure.
std::size_t Host::countCalls(HostCall::Service service) const {
    std::size_t count = 0;
    for (const HostCall& call : calls_) count += call.service == service;
    return count;
}

// A test's refusal looks to the module just like an exhausted budget: handle 0. The refused call
// is recorded too, and takes nothing from the budget.
MemHandle Host::allocMem(std::uint16_t flags, std::uint16_t size, std::uint16_t tag) {
    const bool refused = faults_.allocMemFails && faults_.allocMemFails(size);
    const MemHandle handle = refused ? 0 : memory_.allocate(size);
    record(HostCall::Service::allocMem, flags, size, tag, handle);
    return handle;
}

// The size must be the one the block was allocated with; another size faults, as does a second
// release of the same handle.
void Host::freeMem(MemHandle handle, std::uint16_t size) {
    record(HostCall::Service::freeMem, handle, size, 0, 0);
    if (!memory_.release(handle, size)) {
        platform::fault("freeMem of handle %08x with size %u, which names no held block", handle,
                        size);
    }
}

// Same pattern as allocMem, with the null address as the refusal.
Addr Host::allocFar(std::uint32_t size) {
    const bool refused = faults_.allocFarFails && faults_.allocFarFails(size);
    const Addr block = refused ? platform::kNullAddr : memory_.allocateFar(size);
    record(HostCall::Service::allocFar, size, 0, 0, block);
    return block;
}

std::uint16_t Host::freeFar(Addr block, std::uint32_t size) {
    record(HostCall::Service::freeFar, block, size, 0, 0);
    if (!memory_.releaseFar(block, size)) {
        platform::fault("freeFar of %08x with size %u, which names no held far block", block, size);
    }
    return 0;
}

// Points a window at the memory from the handle's offset to the end of its block. With a handle of
// offset 16 in a 100-byte block, the window covers 84 bytes.
void Host::mapWindow(MemHandle handle, std::uint16_t window) {
    record(HostCall::Service::mapWindow, handle, window, 0, 0);
    if (window >= hostif::kWindows) {
        platform::fault("mapWindow to window %u; there are %u", window, hostif::kWindows);
    }
    std::uint32_t bytesLeft = 0;
    std::uint8_t* memory = memory_.locate(handle, &bytesLeft);
    // A handle that names no held block leaves the window empty instead of faulting here.
    // Remapping keeps the segment number, so pointers from windowPointer stay the same and show
    // the new memory.
    space_.remapData(windows_[window], memory, memory == nullptr ? 0 : bytesLeft);
}

Addr Host::windowPointer(std::uint16_t window) const {
    if (window >= hostif::kWindows) {
        platform::fault("windowPointer of window %u; there are %u", window, hostif::kWindows);
    }
    const Addr pointer = platform::makeAddr(windows_[window], 0);
    // The method is const for its callers, but the call list still has to grow, hence the cast.
    const_cast<Host*>(this)->record(HostCall::Service::windowPointer, window, 0, 0, pointer);
    return pointer;
}

// The length is measured against what is left after the handle's offset: at offset 90 of a
// 100-byte block, 10 bytes pass and 11 fault.
std::uint8_t* Host::resolveHandle(MemHandle handle, std::uint32_t length) const {
    std::uint32_t bytesLeft = 0;
    std::uint8_t* memory = memory_.locate(handle, &bytesLeft);
    if (memory == nullptr || length > bytesLeft) {
        platform::fault("%u bytes at handle %08x leave its block", length, handle);
    }
    return memory;
}

// The data word is a handle or an address, as isHandle says, and the two are looked up in
// different places. With no sink set the status is kFailed, and the call is still recorded.
std::uint16_t Host::output(std::uint32_t data, std::uint16_t length, std::uint16_t isHandle) {
    const std::uint8_t* bytes =
        isHandle != 0 ? resolveHandle(data, length) : space_.resolve(data, length);
    const std::uint16_t status =
        sink_ == nullptr ? kFailed : sink_->send(std::span<const std::uint8_t>(bytes, length));
    record(HostCall::Service::output, data, length, isHandle, status);
    return status;
}

// Like output, but takes an address and no handle.
std::uint16_t Host::sendBytes(Addr address, std::uint16_t length) {
    const std::uint8_t* bytes = space_.resolve(address, length);
    const std::uint16_t status =
        sink_ == nullptr ? kFailed : sink_->send(std::span<const std::uint8_t>(bytes, length));
    record(HostCall::Service::sendBytes, address, length, 0, status);
    return status;
}

// Walks the request records until the end key and copies each value to the address in its record.
// The result is 1 on success and 0 on refusal; values copied before an unknown key was met stay
// written.
std::uint16_t Host::queryConfig(MemHandle context, Addr requestTable) {
    // Counted for refused queries too, from 0, so a test can pick out one query by its number.
    const int queryNumber = queries_++;
    std::uint16_t result = 1;
    // A wrong context ends the query before the table is read, as the loop runs only while result
    // is not 0.
    if (context != printerData()) result = 0;
    for (Addr request = requestTable; result != 0;
         request = platform::addOffset(request, hostif::kConfigRequestBytes)) {
        const std::uint8_t* record = space_.resolve(request, hostif::kConfigRequestBytes);
        const std::uint16_t key = platform::loadU16(record);
        if (key == hostif::kConfigEndKey) break;
        const ConfigValue* value = config_.find(key);
        if (value == nullptr) {
            result = 0;  // an unknown key refuses the whole query
            break;
        }
        // The smaller of the two sizes wins: a 4-byte value with room for 2 writes its first 2
        // bytes.
        const std::uint32_t length =
            std::min<std::uint32_t>(static_cast<std::uint32_t>(value->bytes.size()), value->room);
        if (length > 0) {
            // The destination address sits 4 bytes into the request record, after the key.
            std::memcpy(space_.resolve(platform::loadU32(record + 4), length), value->bytes.data(),
                        length);
        }
    }
    // Runs after the walk, so a forced failure can come with values already written, and a forced
    // success can cover a refusal.
    if (faults_.queryResult) {
        if (const auto forced = faults_.queryResult(queryNumber)) result = *forced;
    }
    record(HostCall::Service::queryConfig, context, requestTable, 0, result);
    return result;
}

}  // namespace host
