// Connections that outlive the server's loop. PAPPL 1.3.1 serves each connection in a
// detached thread of its own and, once its loop ends, deletes the system without waiting
// for them: a connection still being answered, or only closing, then logs, counts and
// locks in freed memory, and the process dies on its way out.
//
// The server program provides the functions through which PAPPL makes, runs and closes a
// connection (reached through its symbol table), so that the connections still open are
// known, and the deletion of the system, which shuts their sockets, so that idle ones (a
// client keeping its connection alive) and those halfway through a request end at once, and
// waits for their threads to end, bounded. The state is saved by then, and a request that
// came in since could no longer be kept: cutting it short tells its client so. A thread
// that does not end even then keeps the system: it is left to the process's exit rather
// than freed under it.
#include <dlfcn.h>
#include <pappl/pappl.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "app/state_saver.hpp"

namespace {

// How long the connections' threads have to end once their sockets are shut.
constexpr std::chrono::seconds kEndLimit{5};

struct Connections {
    std::mutex lock;
    std::condition_variable ended;
    // Made and not yet closing: their sockets are open while they are here.
    std::set<pappl_client_t*> open;
    // Made and whose threads have not yet left PAPPL's code.
    int running = 0;
};

// Never freed: a thread left running at exit may still reach it.
Connections& connections() {
    static Connections* const kConnections = new Connections;
    return *kConnections;
}

thread_local bool tInConnectionThread = false;

template <typename Function>
Function libraryFunction(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

void connectionEnded() {
    Connections& all = connections();
    std::lock_guard hold(all.lock);
    --all.running;
    all.ended.notify_all();
}

// Whether every connection has ended, within the bounds.
bool connectionsEnded() {
    Connections& all = connections();
    std::unique_lock hold(all.lock);
    for (pappl_client_t* client : all.open) {
        ::shutdown(httpGetFd(papplClientGetHTTP(client)), SHUT_RDWR);
    }
    return all.ended.wait_for(hold, kEndLimit, [&all] { return all.running == 0; });
}

}  // namespace

// A connection accepted by the server's loop, before its thread starts: counted here, in
// the loop's thread, so that the system's deletion, which follows in that thread, sees it.
extern "C" pappl_client_t* _papplClientCreate(pappl_system_t* system, int listener) {
    using Create = pappl_client_t* (*)(pappl_system_t*, int);
    static const auto library = libraryFunction<Create>("_papplClientCreate");
    if (!library) return nullptr;
    pappl_client_t* client = library(system, listener);
    if (client) {
        Connections& all = connections();
        std::lock_guard hold(all.lock);
        all.open.insert(client);
        ++all.running;
    }
    return client;
}

// The thread that serves a connection, and closes it when it ends.
extern "C" void* _papplClientRun(pappl_client_t* client) {
    using Run = void* (*)(pappl_client_t*);
    static const auto library = libraryFunction<Run>("_papplClientRun");
    if (!library) return nullptr;
    tInConnectionThread = true;
    void* result = library(client);
    connectionEnded();
    return result;
}

// Closing a connection: it leaves the open ones before its socket is closed, so that a
// socket shut at the end is always still the connection's own.
extern "C" void _papplClientDelete(pappl_client_t* client) {
    using Delete = void (*)(pappl_client_t*);
    static const auto library = libraryFunction<Delete>("_papplClientDelete");
    if (!library) return;
    {
        Connections& all = connections();
        std::lock_guard hold(all.lock);
        all.open.erase(client);
    }
    library(client);
    // A connection whose thread could not start is closed by the loop itself.
    if (!tInConnectionThread) connectionEnded();
}

extern "C" void papplSystemDelete(pappl_system_t* system) {
    using Delete = void (*)(pappl_system_t*);
    static const auto library = libraryFunction<Delete>("papplSystemDelete");
    if (!library || !system) return;
    const bool ended = connectionsEnded();
    // PAPPL's loop may end without asking for the last save while the saver's thread still
    // saves what it asked for before: that save ends, and one more is made, before the
    // system goes.
    app::finishSaving(system);
    if (!ended) {
        papplLog(system, PAPPL_LOGLEVEL_WARN,
                 "Connections still running after %lld s; the system is left to the exit.",
                 static_cast<long long>(kEndLimit.count()));
        return;
    }
    library(system);
}
