// A socket:// printer's connection with a small send buffer. On loopback or a fast network
// the system lets a connection's send buffer grow to megabytes, which PAPPL's socket device
// fills as fast as the worker prints: a job cancelled then still prints every page that
// waits there. With the buffer kept small, what the printer has not taken waits in the
// worker instead, where a cancel stops it.
//
// PAPPL 1.3 can neither replace its socket scheme (adding a scheme it has does nothing) nor
// hand out the device's descriptor, so the buffer is set where PAPPL connects: libcups's
// httpAddrConnect2, which this program takes the place of, for TCP connections of the
// server only.
#pragma once

namespace app {

// Bytes the system may hold for a printer connection beyond what the printer has taken
// (the system doubles what it is asked for).
constexpr int kPrinterSendBuffer = 4096;

// Makes the server's TCP connections from now on use the small send buffer.
void limitPrinterSendBuffers();

}  // namespace app
