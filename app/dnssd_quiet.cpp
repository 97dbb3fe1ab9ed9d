// PAPPL starts its DNS-SD client when the system is made, before any of our code runs, and
// logs an error when avahi-daemon is not running; the server then says once itself that
// DNS-SD is off (app/system_setup.cpp). The program takes the place of PAPPL's start of its
// client (reached through PAPPL's symbol table), so that a machine without avahi gets that
// one line only: without the daemon there is no client, exactly what PAPPL's own start
// returns when it fails.
#include <dlfcn.h>
#include <pappl/pappl.h>

#include <atomic>

#include "app/dnssd_presence.hpp"

extern "C" void* _papplDNSSDInit(pappl_system_t* system) {
    using Init = void* (*)(pappl_system_t*);
    static const auto library = reinterpret_cast<Init>(::dlsym(RTLD_NEXT, "_papplDNSSDInit"));
    // Once PAPPL has a client, it keeps it and answers with it.
    static std::atomic<bool> started{false};
    if (!library || (!started && !app::dnssdDaemonRunning())) return nullptr;
    void* const client = library(system);
    if (client) started = true;
    return client;
}
