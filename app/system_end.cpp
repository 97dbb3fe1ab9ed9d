// PAPPL deletes the system as soon as its loop ends. A change made just before a shutdown
// may then still be being saved on the saver's thread (app/state_saver.cpp), which would go
// on reading printers that are being freed, and the process could end before the state
// file is written. papplMainloop reaches papplSystemDelete through the library's symbol
// table, so the server program provides it: the save ends, and the state is saved once
// more, before PAPPL's own delete.
#include <dlfcn.h>
#include <pappl/pappl.h>

#include "app/state_saver.hpp"

extern "C" void papplSystemDelete(pappl_system_t* system) {
    using Delete = void (*)(pappl_system_t*);
    static const auto library = reinterpret_cast<Delete>(::dlsym(RTLD_NEXT, "papplSystemDelete"));
    if (system) app::finishSaving(system);
    if (library) library(system);
}
