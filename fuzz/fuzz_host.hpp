// The host the fuzz targets drive: the real host with a memory sink and the module linked
// into the target, loaded in process the way the pinprint command loads its shared library.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "host/runtime/host.hpp"
#include "host/runtime/module_loader.hpp"
#include "host/runtime/sink.hpp"

namespace fuzz {

struct FuzzHost {
    explicit FuzzHost(std::uint32_t memoryBudget = host::kDefaultMemoryBudget);

    host::Host host;
    host::MemorySink sink;
    host::LoadedModule module;
};

// Hands the host a printer data block holding `bytes` (none when empty), offset by `offset`
// bytes into its block; the block lives as long as the host.
platform::MemHandle givePrinterData(host::Host& host, const std::vector<std::uint8_t>& bytes,
                                    std::uint16_t offset = 0);

// Stops the run with a line saying which promise broke, so that libFuzzer keeps the input.
inline void check(bool kept, const char* promise) {
    if (kept) return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    __builtin_trap();
}

}  // namespace fuzz
