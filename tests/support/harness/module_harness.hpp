// What the tests, the fuzz targets and the benchmarks drive the module through: the real host
// with a sink of the caller's kind, and the real module, loaded either from its shared library
// or from the copy linked into the program. It leaves checking to its callers, so that a fuzz
// target or a benchmark links it as readily as a test.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "host/runtime/host.hpp"
#include "host/runtime/module_loader.hpp"
#include "host/runtime/sink.hpp"

namespace testing_support {

enum class Load { fromLibrary, inProcess };

// Loads the module into `host`. A library that fails to load leaves the result empty and says
// why in `error`.
host::LoadedModule loadModule(host::Host& host, Load load, std::string* error);

// Counts the stream and keeps none of it, for runs whose stream would outgrow memory.
class CountingSink : public host::Sink {
  protected:
    host::SendStatus write(std::span<const std::uint8_t>) override { return host::kSent; }
};

template <class OutputSink = host::MemorySink>
struct HostWithModule {
    explicit HostWithModule(Load load = Load::inProcess, host::HostOptions options = {})
        : host(options) {
        host.setSink(&sink);
        module = loadModule(host, load, &error);
    }

    host::Host host;
    OutputSink sink;
    std::string error;  // why the module did not load
    host::LoadedModule module;

    // Calls the operation in DriverTable slot `slot` with the given signature.
    template <class Sig, class... A>
    auto callSlot(std::size_t slot, A... arguments) {
        return host.space().template invoke<Sig>(host.driverSlot(slot), arguments...);
    }
    // Writes host bytes somewhere the module can reach by address.
    platform::Addr place(const std::vector<std::uint8_t>& bytes) {
        const platform::Addr address =
            host.allocateScratch(static_cast<std::uint16_t>(bytes.size()));
        if (!bytes.empty())
            std::memcpy(host.scratch(address, bytes.size()), bytes.data(), bytes.size());
        return address;
    }
    std::vector<std::uint8_t> read(platform::Addr address, std::uint32_t length) {
        const std::uint8_t* bytes = host.space().resolve(address, length);
        return {bytes, bytes + length};
    }
};

// Hands the host a printer data block holding `bytes` (none when empty), offset by `offset`
// bytes into its block; the block lives as long as the host. A budget too small for the block
// gives the none handle and no printer data.
platform::MemHandle givePrinterData(host::Host& host, const std::vector<std::uint8_t>& bytes,
                                    std::uint16_t offset = 0);

}  // namespace testing_support
