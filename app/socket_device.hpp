// The printers' socket://HOST[:PORT] devices (AppSocket, port 9100 by default), in place of
// PAPPL's own: the connection's send buffer is kept small, so that what a printer has not
// taken yet stays in the worker, where a cancel still stops it, instead of megabytes of it
// waiting in the system's buffers to be printed after the job has been cancelled. A printer
// that takes nothing for five minutes fails the job, as the worker's retries do.
#pragma once

#include <chrono>

namespace app {

// Bytes the system may hold for a printer connection beyond what the printer has taken
// (the system doubles what it is asked for, and keeps a minimum of its own).
constexpr int kSocketSendBuffer = 4096;
// How long a printer may take nothing before the job fails.
constexpr std::chrono::minutes kSocketStallLimit{5};
// How long connecting may take.
constexpr std::chrono::seconds kSocketConnectLimit{30};

// Registers the socket scheme with PAPPL, replacing PAPPL's own.
void addSocketDevice();

}  // namespace app
