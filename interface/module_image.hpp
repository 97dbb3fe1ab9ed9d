// How a module's shared library presents itself: one exported record that leads to the
// entry record and applies the image's relocations to a host's address space.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/address_space.hpp"

namespace hostif {

// The entry record at the start of the module image: driverInit's offset and segment, then
// the module's data segment.
constexpr std::size_t kEntryRecordBytes = 6;

constexpr const char* kModuleImageSymbol = "pinprint_module_image";
constexpr std::uint32_t kModuleImageMagic = 0x4D445050;  // "PPDM"
constexpr std::uint32_t kModuleImageVersion = 1;

struct ModuleImage {
    std::uint32_t magic;
    std::uint32_t version;
    // The entry record (kEntryRecordBytes). Its segment words are valid once `load` has run.
    const std::uint8_t* entryRecord;
    // Registers the module's code and data segments in `space` and patches every address
    // that names them (our equivalent of applying a load module's relocations).
    void (*load)(platform::AddressSpace* space);
    // Releases the segments `load` registered.
    void (*unload)(platform::AddressSpace* space);
};

}  // namespace hostif
