// Which of the host's windows each of the module's mappings uses. An address taken from a
// window shows what the window is mapped to now, so mappings that are read together, or
// kept across a host call, use windows of their own.
#pragma once

#include <cstdint>

#include "interface/host_interface.hpp"

namespace driver::window {

constexpr std::uint16_t record = 0;   // the DeviceRecord, while a device operation fills it
constexpr std::uint16_t pass = 0;     // a plane's pass, while it is examined and converted
constexpr std::uint16_t columns = 1;  // the column buffer the pass is converted into
constexpr std::uint16_t widths = 2;   // the printer data, for a font's width table
constexpr std::uint16_t bands = 3;    // a plane's band buffer, while it is drawn or cleared

static_assert(bands < hostif::kWindows);

}  // namespace driver::window
