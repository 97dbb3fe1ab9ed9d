// A PAPPL raster page as the worker is told of it: its pixel format, and which of its
// columns fall in the printable width (the page starts at the paper's left edge, the
// printable width one side margin in).
#pragma once

#include <cups/raster.h>

#include <optional>
#include <string>

#include "app/worker_protocol.hpp"

namespace app {

// `header` is the one PAPPL gives the start-page callback. `document` is the page header of a
// raster document as the client sent it, when there is one: a 1-bit page's lines are the
// client's 1-bit lines, whatever depth `header` says (raster_header_tap.hpp). Nothing and a
// one-line `error` for a pixel format the printers cannot take.
std::optional<PageHeader> pageHeaderFor(const cups_page_header2_t& header,
                                        const cups_page_header2_t* document, std::string* error);

}  // namespace app
