// What the tests that start a server of their own (a private cupsd, the printer application)
// share: a free port on loopback, waiting, bounded, until the server listens there, and
// stopping it for good when it does not end by itself.
#pragma once

#include <sys/types.h>

#include <chrono>

namespace testing_support {

// A port nobody listens on now: the kernel's pick for a socket bound to port 0; 0 if none.
int freeLoopbackPort();
// A socket listening on a port of 127.0.0.1 that the kernel picks (in `port`), with a small
// receive window (4 KiB), so that a printer that stops reading is felt by its sender at once;
// -1 if none.
int listenOnLoopbackWithSmallWindow(int backlog, int* port);
// True when something accepts a connection on `port` of 127.0.0.1.
bool acceptsOnLoopback(int port);

enum class ServerStart { listening, ended, timedOut };
// Waits until the child `pid` accepts on `port`, or has ended (and is reaped), or `limit`
// has passed.
ServerStart waitUntilListening(pid_t pid, int port, std::chrono::milliseconds limit);

// Waits until the child `pid` has ended and reaps it, its wait status in `status` if given;
// false when `limit` passed first.
bool reapWithin(pid_t pid, std::chrono::milliseconds limit, int* status = nullptr);
// Kills the child `pid`, and the process group it leads if it leads one, and reaps it.
void killAndReap(pid_t pid);

}  // namespace testing_support
