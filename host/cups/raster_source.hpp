// Where the raster job's pages come from: a CUPS raster stream read through libcups (the
// CUPS filter), or the raster records the printer application hands its worker. Either
// gives each page's format, checked, and then its rows, cropped to that format's width.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/cups/raster_format.hpp"

namespace host {

class RasterSource {
  public:
    virtual ~RasterSource() = default;

    enum class Next { page, end, bad };
    // Reads the next page's format. `end` when the input ends cleanly after a page;
    // `bad`, with `error` one line naming the page and the fault.
    virtual Next nextPage(RasterFormat* format, std::string* error) = 0;
    // Reads the next row of the current page, the format's bytesPerLine bytes; false when
    // the page's rows end before it.
    virtual bool readRow(std::span<std::uint8_t> row) = 0;
    // The number of the current page, from 1.
    virtual int pageNumber() const = 0;
    // Why a page whose rows ended after `rowsRead` of its `height` is a fault, in one line;
    // empty where a page may end early, the rest of it printing blank.
    virtual std::string cutShort(std::uint32_t rowsRead, std::uint32_t height) const = 0;
};

}  // namespace host
