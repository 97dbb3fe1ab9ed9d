// The host application as the module sees it: the address space, the memory manager with
// its four mapping windows, printer output, the configuration database and the records
// that DriverTable slots 6, 7, 9 and 10 point at.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "host/runtime/config_database.hpp"
#include "host/runtime/memory_manager.hpp"
#include "host/runtime/sink.hpp"
#include "interface/host_interface.hpp"
#include "platform/address_space.hpp"

namespace host {

struct HostOptions {
    std::uint32_t memoryBudget = kDefaultMemoryBudget;
};

// One call the module made into the host, kept when call recording is on.
struct HostCall {
    enum class Service {
        allocMem,
        freeMem,
        allocFar,
        freeFar,
        mapWindow,
        windowPointer,
        output,
        memAvailable,
        sendBytes,
        queryConfig
    };
    Service service;
    std::uint32_t arguments[3];
    std::uint32_t result;
};

// Deliberate failures, for tests of the module's failure paths.
struct HostFaults {
    std::function<bool(std::uint16_t size)> allocMemFails;
    std::function<bool(std::uint32_t size)> allocFarFails;
    // Replaces queryConfig's result when it returns a value (the values are still written).
    std::function<std::optional<std::uint16_t>(int queryNumber)> queryResult;
};

class Host {
  public:
    explicit Host(HostOptions options = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The host whose services the module's calls reach; there is one at a time.
    static Host& current();

    platform::AddressSpace& space() { return space_; }
    MemoryManager& memory() { return memory_; }

    void setSink(Sink* sink) { sink_ = sink; }
    Sink* sink() const { return sink_; }
    void setConfig(ConfigDatabase config) { config_ = std::move(config); }
    ConfigDatabase& config() { return config_; }
    HostFaults& faults() { return faults_; }

    // The two tables handed to driverInit, in the host's records segment.
    Addr servicesAddress() const;
    Addr driverTableAddress() const;
    std::span<std::uint8_t> driverTable();
    std::uint32_t driverSlot(std::size_t slot) const;
    // The table as the host filled it, before any module touched it.
    const std::vector<std::uint8_t>& defaultDriverTable() const { return defaultTable_; }

    // Host records.
    void setPitchFlag(std::uint16_t flag);
    void setFontWord(std::uint8_t font, std::uint16_t word);
    void setCurrentFont(std::uint16_t font);
    void setColourPrinting(std::uint16_t value);
    void setPrinterData(MemHandle handle);
    MemHandle printerData() const;

    // Memory of the host's own, reachable by address (runs of text, pattern descriptors).
    Addr allocateScratch(std::uint16_t size);
    std::uint8_t* scratch(Addr address, std::uint32_t length) {
        return space_.resolve(address, length);
    }

    // The services, also callable by the host's own jobs.
    MemHandle allocMem(std::uint16_t flags, std::uint16_t size, std::uint16_t tag);
    void freeMem(MemHandle handle, std::uint16_t size);
    void mapWindow(MemHandle handle, std::uint16_t window);
    Addr windowPointer(std::uint16_t window) const;
    std::uint16_t output(std::uint32_t data, std::uint16_t length, std::uint16_t isHandle);
    std::uint16_t sendBytes(Addr bytes, std::uint16_t length);
    std::uint16_t queryConfig(MemHandle context, Addr requestTable);
    Addr allocFar(std::uint32_t size);
    std::uint16_t freeFar(Addr block, std::uint32_t size);

    // Memory a handle designates, bounds-checked like an address.
    std::uint8_t* resolveHandle(MemHandle handle, std::uint32_t length) const;

    void recordCalls(bool on) { recording_ = on; }
    std::vector<HostCall>& calls() { return calls_; }
    std::size_t countCalls(HostCall::Service service) const;

  private:
    void record(HostCall::Service service, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                std::uint32_t result);
    void buildTables();

    platform::AddressSpace space_;
    MemoryManager memory_;
    Sink* sink_ = nullptr;
    ConfigDatabase config_;
    HostFaults faults_;
    std::uint16_t codeSegment_ = 0;
    std::uint16_t windows_[hostif::kWindows] = {};
    std::unique_ptr<std::uint8_t[]> records_;
    std::uint16_t recordsSegment_ = 0;
    std::vector<std::unique_ptr<std::uint8_t[]>> scratchBlocks_;
    std::vector<std::uint16_t> scratchSegments_;
    std::vector<std::uint8_t> defaultTable_;
    int queries_ = 0;
    bool recording_ = false;
    std::vector<HostCall> calls_;
};

}  // namespace host
