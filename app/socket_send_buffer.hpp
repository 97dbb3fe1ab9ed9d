// The connections of socket:// printers. On loopback or a fast network the system lets a
// connection's send buffer grow to megabytes, which PAPPL's socket device fills as fast as
// the worker prints: a job cancelled then still prints every page that waits there. With
// the buffer kept small, what the printer has not taken waits in the worker instead, where
// a cancel stops it.
//
// PAPPL's socket device writes until the printer takes the data, without limit: a printer
// that accepts the connection and then takes nothing would hold its job, and the job's
// printer, for ever. The connection gives up after the device timeout without progress
// (TCP_USER_TIMEOUT, which also bounds a printer that stopped answering), the write fails,
// and the job ends. PAPPL 1.3.1 keeps the device open for the printer's next job, so the
// failed connection is replaced in place by a new one to the same printer. And PAPPL
// connects holding its printer's lock, which every request about the printer waits for: a
// printer that does not answer is given up after 5 s (PAPPL waits 30), then tried again.
//
// PAPPL 1.3 can neither replace its socket scheme (adding a scheme it has does nothing) nor
// hand out the device's descriptor, so all this is done where PAPPL connects: libcups's
// httpAddrConnect2, which this program takes the place of, for TCP connections of the
// server only.
#pragma once

#include <pappl/pappl.h>

namespace app {

// Bytes the system may hold for a printer connection beyond what the printer has taken
// (the system doubles what it is asked for).
constexpr int kPrinterSendBuffer = 4096;

// Seconds a printer may take nothing before its job stops, unless -o device-timeout says.
constexpr int kDefaultDeviceTimeout = 300;

// Makes the server's TCP connections from now on use the small send buffer and the device
// timeout.
void limitPrinterSendBuffers();
void setDeviceTimeout(int seconds);
int deviceTimeout();

// Called as a job starts on `device`: a connection this thread has made since it last
// asked is that device's.
void noteDeviceConnection(pappl_device_t* device);
// Replaces the failed connection of `device` by a new one to the same printer, so that its
// next job can print; false when the device has no connection of ours or the printer does
// not answer.
bool reconnectDevice(pappl_device_t* device);

}  // namespace app
