// The shared library's one export: the record that leads the host to the entry record.
#include "driver/frame/module_runtime.hpp"
#include "platform/module_image.hpp"

extern "C" __attribute__((visibility("default")))
const platform::ModuleImage pinprint_module_image = driver::moduleImage();
