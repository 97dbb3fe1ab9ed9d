#include "app/raster_header_tap.hpp"

#include <dlfcn.h>

namespace app {

namespace {

thread_local cups_page_header2_t gLastHeader;
thread_local bool gHaveHeader = false;

}  // namespace

const cups_page_header2_t* lastRasterHeaderRead() {
    return gHaveHeader ? &gLastHeader : nullptr;
}

}  // namespace app

// Takes the place of libcups's function for PAPPL (the program exports it), and calls the
// real one.
extern "C" unsigned cupsRasterReadHeader2(cups_raster_t* raster, cups_page_header2_t* header) {
    using ReadHeader = unsigned (*)(cups_raster_t*, cups_page_header2_t*);
    static const auto real =
        reinterpret_cast<ReadHeader>(dlsym(RTLD_NEXT, "cupsRasterReadHeader2"));
    const unsigned read = real ? real(raster, header) : 0;
    if (read) {
        app::gLastHeader = *header;
        app::gHaveHeader = true;
    }
    return read;
}
