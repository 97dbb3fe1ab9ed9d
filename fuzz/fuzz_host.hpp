// The host the fuzz targets drive: the shared harness's host with a memory sink and the module
// linked into the target, loaded in process the way the pinprint command loads its shared
// library.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "tests/support/harness/module_harness.hpp"

namespace fuzz {

// Stops the run with a line saying which promise broke, so that libFuzzer keeps the input.
inline void check(bool kept, const char* promise) {
    if (kept) return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    __builtin_trap();
}

struct FuzzHost : testing_support::HostWithModule<host::MemorySink> {
    explicit FuzzHost(std::uint32_t memoryBudget = host::kDefaultMemoryBudget)
        : HostWithModule(testing_support::Load::inProcess, host::HostOptions{memoryBudget}) {
        check(module.initResult() == 1, "the linked module initialises");
    }
};

// Hands the host a printer data block holding `bytes` (none when empty), offset by `offset`
// bytes into its block; the block lives as long as the host.
inline platform::MemHandle givePrinterData(host::Host& host, const std::vector<std::uint8_t>& bytes,
                                           std::uint16_t offset = 0) {
    const platform::MemHandle handle = testing_support::givePrinterData(host, bytes, offset);
    check(bytes.empty() || !platform::isNone(handle),
          "the memory budget holds a printer data block");
    return handle;
}

}  // namespace fuzz
