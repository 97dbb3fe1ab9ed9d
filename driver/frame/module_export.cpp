// The shared library's one export: the record that leads the host to the entry record.
#include "driver/frame/module_runtime.hpp"
#include "platform/module_image.hpp"

namespace {

void loadImage(platform::AddressSpace* space) {
    driver::loadModule(*space);
}
void unloadImage(platform::AddressSpace* space) {
    driver::unloadModule(*space);
}

}  // namespace

extern "C" __attribute__((visibility("default")))
const platform::ModuleImage pinprint_module_image = {
    platform::kModuleImageMagic,
    platform::kModuleImageVersion,
    driver::entryRecord(),
    &loadImage,
    &unloadImage,
};
