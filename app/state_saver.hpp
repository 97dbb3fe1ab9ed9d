// Saving the server's state from a thread of its own. PAPPL asks for a save from its main
// loop after every change (every job made is one); the save takes the system's lock and
// then each printer's, while PAPPL's own paths, such as refusing a raster document sent to
// a busy printer, take a printer's lock and then the system's. Saving on the thread that
// accepts every client made that crossing stop the whole server; here a thread of its own
// saves, once for all the requests made while it saved, and the last one at shutdown is
// saved on the spot.
#pragma once

#include <pappl/pappl.h>

#include <functional>
#include <string>

namespace app {

// Makes the system save its state to `stateFile` this way, with the printers that are
// paused, and pauses again those that were paused when it was last saved.
void saveStateInBackground(pappl_system_t* system, const std::string& stateFile);

// Saves the state once more as the server ends, on the calling thread, and no more after:
// the paused printers, then `settle` (which may change the jobs), then PAPPL's state.
void saveFinalState(pappl_system_t* system, const std::function<void()>& settle);

// As PAPPL deletes the system: lets a save under way end and saves once more, when the
// state is saved this way (PAPPL's loop may end without asking for the last save, while
// the saver's thread still saves what it asked for before).
void finishSaving(pappl_system_t* system);

}  // namespace app
