// Loading the driver module: from its shared library, found through its one exported
// record, or from an image linked into this program; then driverInit with the two tables.
#pragma once

#include <cstdint>
#include <string>

#include "host/runtime/host.hpp"
#include "interface/module_image.hpp"

namespace host {

class LoadedModule {
  public:
    // dlopens `path`, applies the image's relocations to the host's address space and calls
    // driverInit. On failure returns an empty module and sets `error`.
    static LoadedModule fromLibrary(Host& host, const std::string& path, std::string* error);
    // The same for an image linked into this program.
    static LoadedModule fromImage(Host& host, const hostif::ModuleImage& image);

    LoadedModule() = default;
    LoadedModule(LoadedModule&& other) noexcept;
    LoadedModule& operator=(LoadedModule&& other) noexcept;
    ~LoadedModule();

    explicit operator bool() const { return image_ != nullptr; }
    Addr driverInitAddress() const { return driverInit_; }
    std::uint16_t dataSegment() const { return dataSegment_; }
    std::uint16_t initResult() const { return initResult_; }
    // Calls driverInit again with the host's tables.
    std::uint16_t initialise();

  private:
    void attach(Host& host, const hostif::ModuleImage& image);
    void reset();

    Host* host_ = nullptr;
    void* library_ = nullptr;
    const hostif::ModuleImage* image_ = nullptr;
    Addr driverInit_ = 0;
    std::uint16_t dataSegment_ = 0;
    std::uint16_t initResult_ = 0;
};

// Where the pinprint command looks for the module: $PINPRINT_MODULE, else beside the program,
// else ../lib/pinprint/ from it (an installed bin/pinprint).
std::string defaultModulePath();

}  // namespace host
