// SIGTERM as a request to stop the job in progress, for the processes that run one job and
// are cancelled with it (the CUPS filters, the printer application's worker). The handler
// only raises a flag, which the page and text jobs read at their stopping points through
// their stopRequested; a write the signal interrupts fails with EINTR and the sink repeats
// it, so no byte is lost.
#pragma once

namespace host {

// Installs the handler; call once, first thing in main.
void stopOnSigterm();
// True once SIGTERM has arrived.
bool stopSignalled();

}  // namespace host
