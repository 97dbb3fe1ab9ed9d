#include "driver/text/measure_text.hpp"

namespace driver {

std::uint16_t measureText(platform::Addr, std::uint16_t) { return 0; }  // placeholder

}  // namespace driver
