// Tests' host: the real host with a memory sink, and the real module, loaded either from
// its shared library or from the copy linked into the test program.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/runtime/host.hpp"
#include "host/runtime/module_loader.hpp"
#include "host/runtime/sink.hpp"

namespace testing_support {

enum class Load { fromLibrary, inProcess };

struct ModuleHost {
    explicit ModuleHost(Load load = Load::inProcess, host::HostOptions options = {});

    host::Host host;
    host::MemorySink sink;
    host::LoadedModule module;

    // Calls the operation in DriverTable slot `slot` with the given signature.
    template <class Sig, class... A>
    auto callSlot(std::size_t slot, A... arguments) {
        return host.space().invoke<Sig>(host.driverSlot(slot), arguments...);
    }
    // Writes host bytes somewhere the module can reach by address.
    platform::Addr place(const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> read(platform::Addr address, std::uint32_t length);
};

// The module image linked into this program (the same code as the shared library).
const hostif::ModuleImage& inProcessImage();

std::vector<std::uint8_t> hexBytes(const std::string& hex);
std::string toHex(const std::vector<std::uint8_t>& bytes);

}  // namespace testing_support
