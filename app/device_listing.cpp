/*
 * Probes for avahi-daemon and wraps PAPPL's device listing, dropping DNS-SD from the requested
 * types when the probe fails. The probe runs anew on each call, so a daemon started later is
 * noticed.
 */
#include "app/device_listing.hpp"

#include <avahi-client/client.h>
#include <avahi-common/simple-watch.h>
#include <dlfcn.h>
#include <pappl/pappl.h>

namespace app {

bool avahiDaemonReachable() {
    AvahiSimplePoll* poll = avahi_simple_poll_new();
    if (!poll) return false;
    int error = 0;
    // Without AVAHI_CLIENT_NO_FAIL, a client is made only when the daemon answers.
    AvahiClient* client = avahi_client_new(
        avahi_simple_poll_get(poll), AvahiClientFlags{},
        [](AvahiClient*, AvahiClientState, void*) {}, nullptr, &error);
    const bool reachable = client != nullptr;
    // The client works through the poll object, so it is freed first.
    if (client) avahi_client_free(client);
    avahi_simple_poll_free(poll);
    return reachable;
}

}  // namespace app

extern "C" bool papplDeviceList(pappl_devtype_t types, pappl_device_cb_t cb, void* data,
                                pappl_deverror_cb_t err_cb, void* err_data) {
    using List = bool (*)(pappl_devtype_t, pappl_device_cb_t, void*, pappl_deverror_cb_t, void*);
    // RTLD_NEXT skips this definition and finds the library's; a plain call would recurse.
    static const auto library = reinterpret_cast<List>(::dlsym(RTLD_NEXT, "papplDeviceList"));
    if (!library) return false;
    // The type is tested first, so a listing without DNS-SD never contacts the daemon.
    if ((types & PAPPL_DEVTYPE_DNS_SD) && !app::avahiDaemonReachable()) {
        types = static_cast<pappl_devtype_t>(types & ~PAPPL_DEVTYPE_DNS_SD);
    }
    return library(types, cb, data, err_cb, err_data);
}
