// Printers of the state file whose device the server refuses at this start, such as a file
// device when `-o file-device-folder` is left out or names another folder. PAPPL 1.3.1 drops
// a printer it cannot make, and its job history, from the state for good, and says its
// driver is no longer supported; a setting left out at one start would lose the printer.
// Such a printer is not served (nothing may open a device the server refuses), its lines
// stay in the state file as they were, and the next start that allows its device serves it
// again, with its settings and jobs.
#pragma once

#include <pappl/pappl.h>

#include <string>

namespace app {

// papplSystemLoadState, leaving out the printers whose device deviceRefusal refuses, each
// logged once with the reason, and keeping them for saveStateKeepingRefused.
void loadStateKeepingRefused(pappl_system_t* system, const std::string& stateFile);

// papplSystemSaveState to `stateFile`, the kept printers after the served ones. A kept
// printer whose name a served printer has taken since gives way to it (logged once).
bool saveStateKeepingRefused(pappl_system_t* system, const std::string& stateFile);

}  // namespace app
