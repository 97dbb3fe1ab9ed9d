/*
 * Gets the module and its input into a host. The loader opens the library at a path fixed at build
 * time or wraps the linked-in image; the data helper copies bytes into host memory and registers a
 * handle to them.
 */
#include "tests/support/harness/module_harness.hpp"

#include "driver/base/module_runtime.hpp"
#include "driver/loader/module_load.hpp"
#include "interface/host_interface.hpp"

namespace testing_support {

host::LoadedModule loadModule(host::Host& host, Load load, std::string* error) {
    if (load == Load::fromLibrary) {
        return host::LoadedModule::fromLibrary(host, PINPRINT_MODULE_PATH, error);
    }
    return host::LoadedModule::fromImage(host, driver::moduleImage());
}

platform::MemHandle givePrinterData(host::Host& host, const std::vector<std::uint8_t>& bytes,
                                    std::uint16_t offset) {
    if (bytes.empty()) {
        host.setPrinterData(0);
        return 0;
    }
    const auto size = static_cast<std::uint16_t>(bytes.size());
    const platform::MemHandle block = host.allocMem(hostif::kAllocFlags, size, 0);
    if (platform::isNone(block)) {
        // Clearing here too keeps an earlier call's data from staying registered.
        host.setPrinterData(0);
        return block;
    }
    std::memcpy(host.resolveHandle(block, size), bytes.data(), size);
    // With 10 bytes and offset 4, the handle names byte 4 and 6 bytes remain.
    const platform::MemHandle handle = block + offset;
    host.setPrinterData(handle);
    return handle;
}

}  // namespace testing_support
