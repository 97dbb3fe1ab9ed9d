// The page header PAPPL last read from a PWG or Apple raster document on this thread.
//
// PAPPL 1.3 hands the raster callbacks the client's own page header only for 8-bit and
// deeper pages; for a 1-bit page it passes the job's 8-bit header with the client's 1-bit
// lines. pinprint-app therefore wraps libcups's cupsRasterReadHeader2, which PAPPL reads
// each page's header with in the thread that then calls the callbacks, and keeps the last
// header read, so that the start-page callback knows what the lines really hold.
#pragma once

#include <cups/raster.h>

namespace app {

// The header last read on this thread, or nothing.
const cups_page_header2_t* lastRasterHeaderRead();

}  // namespace app
