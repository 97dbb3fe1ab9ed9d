// Fuzz target for the draw script reader. The last byte picks the pins of the limits, so
// one target covers 8-, 16- and 24-pin drawing areas.
#include <cstdint>
#include <string>

#include "host/draw/draw_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint16_t pins = static_cast<std::uint16_t>(8 * (1 + data[size - 1] % 3));
    const host::ScriptLimits limits{2880, pins, 1980};
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size - 1);
    const auto script = host::parseDrawScript("fuzz.draw", text, limits, &error);
    if (!script && error.find("fuzz.draw:") != 0) __builtin_trap();
    if (script && (script->width == 0 || script->width > limits.maxWidth)) __builtin_trap();
    return 0;
}
