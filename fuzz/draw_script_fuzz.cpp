// Fuzz target for the draw script reader. The last byte picks the pins of the limits, so
// one target covers 8-, 16- and 24-pin drawing areas. A small script that reads is printed
// too, on a 9-pin or a four-colour 24-pin printer, once with ample memory and once with
// room for one pass a strip: the page job must finish, give back all memory, end the page
// with its form feed and send the same stream both times.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_host.hpp"
#include "host/draw/draw_page.hpp"
#include "host/draw/draw_script.hpp"
#include "host/job/page_job.hpp"
#include "host/profile/profile.hpp"
#include "interface/host_interface.hpp"

namespace {

using fuzz::check;

// Dots of the largest page printed, to keep runs short.
constexpr std::uint32_t kMostDotsPrinted = 1u << 18;

const host::Profile& bundled(const char* stem) {
    host::ProfileError error;
    auto profile = host::loadProfile(host::resolveProfilePath(stem), &error);
    check(profile.has_value(), "the bundled profiles load");
    return *new host::Profile(*profile);  // kept for the whole run
}

std::vector<std::uint8_t> print(const host::DrawScript& script, const host::Profile& profile,
                                std::uint32_t budget) {
    fuzz::FuzzHost fh(budget);
    host::DrawPage page(fh.host, script, profile.pins);
    host::PageJob job(fh.host, profile, {});
    host::PageSource* pages[] = {&page};
    const host::JobOutcome outcome = job.print(pages);
    check(outcome.kind == host::JobOutcome::Kind::done, "a script that reads prints");
    check(fh.host.memory().held().none(), "the page job gives back all memory");
    check(!fh.sink.bytes().empty() && fh.sink.bytes().back() == 0x0C,
          "the page ends with its form feed");
    return fh.sink.bytes();
}

void checkPrints(const host::DrawScript& script, std::uint16_t pins) {
    static const host::Profile& ninePin = bundled("fx-120");
    static const host::Profile& colour = bundled("lq-180-colour");
    const host::Profile& profile = pins == 8 ? ninePin : colour;
    if (script.width > profile.width ||
        std::uint64_t{script.width} * script.height > kMostDotsPrinted) {
        return;
    }
    // The device record, the column buffer and one pass of every plane.
    const std::uint32_t onePass = hostif::device::minimumBytes + profile.rowBytes() * pins +
                                  profile.planes * ((script.width + 7u) / 8u * pins);
    check(print(script, profile, host::kDefaultMemoryBudget) == print(script, profile, onePass),
          "the stream does not depend on the memory budget");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint16_t pins = static_cast<std::uint16_t>(8 * (1 + data[size - 1] % 3));
    const host::ScriptLimits limits{2880, pins, 1980};
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size - 1);
    const auto script = host::parseDrawScript("fuzz.draw", text, limits, &error);
    if (!script && error.find("fuzz.draw:") != 0) __builtin_trap();
    if (script && (script->width == 0 || script->width > limits.maxWidth)) __builtin_trap();
    if (script && pins != 16) checkPrints(*script, pins);
    return 0;
}
