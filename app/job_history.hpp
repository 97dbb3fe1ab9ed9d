// How many finished jobs a printer keeps. PAPPL 1.3.1 keeps a printer's last 100 (its
// max-completed-jobs) and those of the last minute, but its cleaning stops at the first job
// finished within the minute, so that while jobs keep coming nothing is ever removed: the
// history, the server's memory and every state save (which writes each job) grow without
// end. Its cleaning goes on past recent jobs only while the printer preserves the documents
// of some jobs, so the history is trimmed with that set for the moment of the cleaning.
#pragma once

#include <pappl/pappl.h>

namespace app {

// Seconds between two trims of one printer's history.
constexpr int kHistoryTrimSeconds = 10;

// Trims the history of `printer` (and of the others, as PAPPL cleans every printer) when it
// was last trimmed kHistoryTrimSeconds ago or more. Call it with no PAPPL lock held, where
// no job of `printer` can end meanwhile (in its lane): a job that ended while the printer
// preserved documents would keep its document in the spool.
void trimJobHistory(pappl_printer_t* printer);

}  // namespace app
