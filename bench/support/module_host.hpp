// What the page job benchmarks share: the tests' harness, with the real module loaded from its
// library into a host of its own and a sink that counts the stream and keeps nothing (so that
// the sink's memory does not grow with the pages), and rows of 4-bit colours held in memory,
// so that drawing and printing are timed without decoding a picture.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "host/raster/raster_page.hpp"
#include "tests/support/harness/module_harness.hpp"

namespace bench {

// One job's host; a module that fails to load leaves `module` empty and the job fails.
struct ModuleHost : testing_support::HostWithModule<testing_support::CountingSink> {
    ModuleHost() : HostWithModule(testing_support::Load::fromLibrary) {}
};

// A page's rows, `width` colours each, from memory made once.
class StoredRows : public host::ColourRows {
  public:
    StoredRows(const std::vector<std::uint8_t>& pixels, std::uint32_t width)
        : pixels_(pixels), width_(width) {}
    bool next(std::span<std::uint8_t> colours) override {
        std::copy_n(pixels_.begin() + std::ptrdiff_t(row_++) * width_, width_, colours.begin());
        return true;
    }

  private:
    const std::vector<std::uint8_t>& pixels_;
    std::uint32_t width_;
    std::uint32_t row_ = 0;
};

}  // namespace bench
