// PAPPL 1.3 gives a printer added while the server runs the printer-id attribute 0 (it
// takes the attribute from the id asked for, 0 meaning "the next", before it assigns that
// id), so that the delete and default sub-commands, which look the id up, fail with
// "Unable to get information for printer: successful-ok" until the server is restarted.
// The printer's driver callback notes the id the printer will get, and the attribute is
// written with it.
#pragma once

#include <pappl/pappl.h>

namespace app {

// Called by the driver callback, in the thread that creates the printer.
void notePrinterBeingCreated(pappl_system_t* system);

}  // namespace app
