#include "host/runtime/module_loader.hpp"

#include <dlfcn.h>

#include <cstdlib>
#include <utility>

#include "host/runtime/program_paths.hpp"
#include "interface/host_interface.hpp"
#include "platform/little_endian.hpp"

namespace host {

LoadedModule LoadedModule::fromLibrary(Host& host, const std::string& path, std::string* error) {
    LoadedModule module;
    // dlopen searches the system's library folders for a name without a slash; the name
    // the user gave is a file, so it is opened from the current folder.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        *error = std::string("cannot load the driver module: ") + ::dlerror();
        return module;
    }
    const auto* image =
        static_cast<const hostif::ModuleImage*>(::dlsym(library, hostif::kModuleImageSymbol));
    if (image == nullptr || image->magic != hostif::kModuleImageMagic ||
        image->version != hostif::kModuleImageVersion) {
        *error = path + ": not a pinprint driver module (no module image record of version " +
                 std::to_string(hostif::kModuleImageVersion) + ")";
        ::dlclose(library);
        return module;
    }
    module.library_ = library;
    module.attach(host, *image);
    return module;
}

LoadedModule LoadedModule::fromImage(Host& host, const hostif::ModuleImage& image) {
    LoadedModule module;
    module.attach(host, image);
    return module;
}

void LoadedModule::attach(Host& host, const hostif::ModuleImage& image) {
    host_ = &host;
    image_ = &image;
    image.load(&host.space());
    // The entry record: driverInit's offset and segment, then the module's data segment.
    const std::uint8_t* entry = image.entryRecord;
    driverInit_ = platform::makeAddr(platform::loadU16(entry + 2), platform::loadU16(entry));
    dataSegment_ = platform::loadU16(entry + 4);
    initResult_ = initialise();
}

std::uint16_t LoadedModule::initialise() {
    return host_->space().invoke<hostif::DriverInitFn>(driverInit_, host_->servicesAddress(),
                                                       host_->driverTableAddress());
}

LoadedModule::LoadedModule(LoadedModule&& other) noexcept {
    *this = std::move(other);
}

LoadedModule& LoadedModule::operator=(LoadedModule&& other) noexcept {
    if (this != &other) {
        reset();
        host_ = std::exchange(other.host_, nullptr);
        library_ = std::exchange(other.library_, nullptr);
        image_ = std::exchange(other.image_, nullptr);
        driverInit_ = other.driverInit_;
        dataSegment_ = other.dataSegment_;
        initResult_ = other.initResult_;
    }
    return *this;
}

LoadedModule::~LoadedModule() {
    reset();
}

void LoadedModule::reset() {
    if (image_ != nullptr) image_->unload(&host_->space());
    if (library_ != nullptr) ::dlclose(library_);
    image_ = nullptr;
    library_ = nullptr;
    host_ = nullptr;
}

std::string defaultModulePath() {
    if (const char* path = std::getenv("PINPRINT_MODULE"); path != nullptr && *path != '\0') {
        return path;
    }
    // Beside the program (the build tree, the CUPS filters in lib/pinprint/), else where an
    // installed bin/pinprint has it.
    return besideProgram("libpinprint_driver.so");
}

}  // namespace host
