// The worker's raster records (app/worker_protocol.hpp) as pages for the host's raster job,
// the job of the CUPS filter: each page's header as a raster format, its lines cropped to
// the printable columns it names, so that the same page prints the same bytes either way.
// A page may end before its last line (the rest prints blank); a fault of the input is one
// line, and so is every line once the job is cancelled.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/worker/raster_input.hpp"
#include "host/cups/raster_source.hpp"

namespace app {

class RasterPages : public host::RasterSource {
  public:
    RasterPages(RasterInput& input, std::function<bool()> cancelled)
        : input_(input), cancelled_(std::move(cancelled)) {}

    Next nextPage(host::RasterFormat* format, std::string* error) override;
    bool readRow(std::span<std::uint8_t> row) override;
    int pageNumber() const override { return pages_; }
    std::string cutShort(std::uint32_t rowsRead, std::uint32_t height) const override;

  private:
    RasterInput& input_;
    std::function<bool()> cancelled_;
    PageHeader page_;
    std::vector<std::uint8_t> line_;  // one line as sent, before it is cropped
    int pages_ = 0;
};

}  // namespace app
