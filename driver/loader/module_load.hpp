// Loading the module into a host's address space, and the record through which a host finds
// it.
#pragma once

#include <cstdint>

#include "interface/module_image.hpp"
#include "platform/address_space.hpp"

namespace driver {

// Loads the module into `space`: fresh load values, segments registered, addresses relocated.
void loadModule(platform::AddressSpace& space);
void unloadModule(platform::AddressSpace& space);

// The module image's entry record (six bytes), relocated by loadModule.
const std::uint8_t* entryRecord();

// The record that leads a host to the entry record; the shared library exports a copy, and
// programs that link the module in load it through this one.
const hostif::ModuleImage& moduleImage();

}  // namespace driver
