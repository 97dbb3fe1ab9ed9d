// The shared library's one export: the record that leads the host to the entry record.
#include "driver/loader/module_load.hpp"
#include "interface/module_image.hpp"

extern "C" __attribute__((visibility("default"))) const hostif::ModuleImage pinprint_module_image =
    driver::moduleImage();
