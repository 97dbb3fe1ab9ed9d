#include "app/printer_id_tap.hpp"

#include <dlfcn.h>

#include <cstring>

namespace app {

namespace {

thread_local int gNextPrinterId = 0;

}  // namespace

void notePrinterBeingCreated(pappl_system_t* system) {
    gNextPrinterId = papplSystemGetNextPrinterID(system);
}

}  // namespace app

// Takes the place of libcups's function for PAPPL (the program exports it), and calls the
// real one.
extern "C" ipp_attribute_t* ippAddInteger(ipp_t* ipp, ipp_tag_t group, ipp_tag_t valueTag,
                                          const char* name, int value) {
    using AddInteger = ipp_attribute_t* (*)(ipp_t*, ipp_tag_t, ipp_tag_t, const char*, int);
    static const auto real = reinterpret_cast<AddInteger>(dlsym(RTLD_NEXT, "ippAddInteger"));
    if (value == 0 && group == IPP_TAG_PRINTER && name && std::strcmp(name, "printer-id") == 0 &&
        app::gNextPrinterId > 0) {
        value = app::gNextPrinterId;
    }
    app::gNextPrinterId = name && std::strcmp(name, "printer-id") == 0 ? 0 : app::gNextPrinterId;
    return real ? real(ipp, group, valueTag, name, value) : nullptr;
}
