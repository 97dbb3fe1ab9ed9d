#include "driver/base/module_runtime.hpp"

namespace driver {

ModuleLink gLink;

}  // namespace driver
