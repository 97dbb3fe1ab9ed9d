// PAPPL offers no hook between reading an IPP request and acting on it, and lets every
// domain-socket client administer. The server program therefore provides libcups's
// ippRead itself: it reads through the library's own and, once a whole request is in,
// screens it (app/access_control.hpp) before PAPPL sees it.
#include <cups/ipp.h>
#include <dlfcn.h>

#include "app/access_control.hpp"

extern "C" ipp_state_t ippRead(http_t* http, ipp_t* ipp) {
    using Read = ipp_state_t (*)(http_t*, ipp_t*);
    static const Read library = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "ippRead"));
    if (!library) return IPP_STATE_ERROR;
    const ipp_state_t state = library(http, ipp);
    if (state == IPP_STATE_DATA) app::screenRequest(http, ipp);
    return state;
}
