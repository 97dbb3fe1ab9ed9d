/*
 * Builds the host that a fuzz target drives, with the linked module loaded into it, and places
 * printer data in that host's memory. A broken promise on the way stops the run.
 */
#include "fuzz/fuzz_host.hpp"

#include <cstring>

#include "driver/base/module_runtime.hpp"
#include "driver/loader/module_load.hpp"
#include "interface/host_interface.hpp"

namespace fuzz {

FuzzHost::FuzzHost(std::uint32_t memoryBudget) : host(host::HostOptions{memoryBudget}) {
    host.setSink(&sink);
    module = host::LoadedModule::fromImage(host, driver::moduleImage());
    check(module.initResult() == 1, "the linked module initialises");
}

platform::MemHandle givePrinterData(host::Host& host, const std::vector<std::uint8_t>& bytes,
                                    std::uint16_t offset) {
    if (bytes.empty()) {
        host.setPrinterData(0);
        return 0;
    }
    // The size must fit 16 bits: 0xFFFF bytes is the most, and 0x10000 would become 0.
    const auto size = static_cast<std::uint16_t>(bytes.size());
    const platform::MemHandle block = host.allocMem(hostif::kAllocFlags, size, 0);
    check(!platform::isNone(block), "the memory budget holds a printer data block");
    std::memcpy(host.resolveHandle(block, size), bytes.data(), size);
    // With offset 1 the handle points at bytes[1], so a caller subtracts the offset to reach the
    // block's start.
    const platform::MemHandle handle = block + offset;
    host.setPrinterData(handle);
    return handle;
}

}  // namespace fuzz
