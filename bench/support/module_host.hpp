// What the page job benchmarks share: the real module loaded from its library into a host of
// its own, with a sink that counts the stream and keeps nothing (so that the sink's memory
// does not grow with the pages), and rows of 4-bit colours held in memory, so that drawing
// and printing are timed without decoding a picture.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/raster/raster_page.hpp"
#include "host/runtime/host.hpp"
#include "host/runtime/module_loader.hpp"
#include "host/runtime/sink.hpp"

namespace bench {

class DiscardSink : public host::Sink {
  protected:
    host::SendStatus write(std::span<const std::uint8_t>) override { return host::kSent; }
};

// One job's host; a module that fails to load leaves `module` empty and the job fails.
struct ModuleHost {
    ModuleHost() {
        host.setSink(&sink);
        module = host::LoadedModule::fromLibrary(host, PINPRINT_MODULE_PATH, &error);
    }

    host::Host host;
    DiscardSink sink;
    std::string error;
    host::LoadedModule module;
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
