/*
 * Keeps the system's state and a side list of paused printers on disk, written by one background
 * thread. PAPPL's save and event callbacks raise a pending flag under the saver's lock and wake
 * the thread, which writes both files with that lock released. Once the system is shutting down,
 * the save callback ends the thread and writes on the calling thread instead. The printers have to
 * be loaded before saveStateInBackground runs, because it finds the ones to pause by name.
 */
#include "app/state_saver.hpp"

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/kept_printers.hpp"

namespace app {

namespace {

// PAPPL 1.3.1 keeps no printer's paused state in its own: the names of the paused printers
// go to a file of ours beside it, one a line.
std::string pausedFile(const std::string& stateFile) {
    return stateFile + ".paused";
}

// PAPPL stops a printer too while its job waits for the device: that printer is not paused.
bool waitsForItsDevice(pappl_printer_t* printer) {
    bool processing = false;
    papplPrinterIterateActiveJobs(
        printer,
        [](pappl_job_t* job, void* data) {
            if (papplJobGetState(job) == IPP_JSTATE_PROCESSING) *static_cast<bool*>(data) = true;
        },
        &processing, 1, papplPrinterGetNumberOfActiveJobs(printer));
    return processing;
}

std::vector<std::string> pausedPrinters(pappl_system_t* system) {
    std::vector<std::string> names;
    papplSystemIteratePrinters(
        system,
        [](pappl_printer_t* printer, void* data) {
            if (papplPrinterGetState(printer) == IPP_PSTATE_STOPPED &&
                !waitsForItsDevice(printer)) {
                static_cast<std::vector<std::string>*>(data)->push_back(
                    papplPrinterGetName(printer));
            }
        },
        &names);
    return names;
}

void savePaused(pappl_system_t* system, const std::string& stateFile) {
    // For a state file p.state the list is written to p.state.paused.new and then renamed to
    // p.state.paused, so a reader finds the old list or the new one, not half of one.
    const std::string path = pausedFile(stateFile), staged = path + ".new";
    {
        std::ofstream out(staged, std::ios::trunc);
        for (const std::string& name : pausedPrinters(system)) out << name << '\n';
        // A failed write returns before the rename and leaves the previous list in place. The
        // inner scope closes the file before it is renamed.
        if (!out.flush()) return;
    }
    std::rename(staged.c_str(), path.c_str());
}

struct Saver {
    std::string stateFile;
    std::mutex lock;
    std::condition_variable asked;
    bool pending = false;
    bool stopping = false;
    std::thread thread;

    void run(pappl_system_t* system) {
        std::unique_lock held(lock);
        for (;;) {
            asked.wait(held, [this] { return pending || stopping; });
            // Stopping wins over pending: a request not yet served is dropped here, so the callers
            // of stopSaving save once more themselves.
            if (stopping) return;
            pending = false;
            // The callbacks take this lock while PAPPL holds its own, and a save needs PAPPL's, so
            // holding it through the save could deadlock. Requests arriving meanwhile set pending
            // again: five of them cost one further pass.
            held.unlock();
            saveStateKeepingRefused(system, stateFile);
            savePaused(system, stateFile);
            held.lock();
        }
    }

    // Destroying a std::thread that is still joinable terminates the process, so an exit that did
    // not go through stopSaving joins it here.
    ~Saver() {
        {
            std::lock_guard held(lock);
            stopping = true;
        }
        asked.notify_all();
        if (thread.joinable()) thread.join();
    }
};

Saver gSaver;

void stopSaving() {
    {
        std::lock_guard held(gSaver.lock);
        gSaver.stopping = true;
    }
    gSaver.asked.notify_all();
    // Joined with the lock released, since the thread must take it again after a save to see
    // stopping. A second call finds nothing to join and returns.
    if (gSaver.thread.joinable()) gSaver.thread.join();
}

bool saveCallback(pappl_system_t* system, void* /*data*/) {
    if (papplSystemIsShutdown(system)) {
        stopSaving();
        savePaused(system, gSaver.stateFile);
        return saveStateKeepingRefused(system, gSaver.stateFile);
    }
    {
        std::lock_guard held(gSaver.lock);
        gSaver.pending = true;
    }
    gSaver.asked.notify_all();
    return true;
}

// Pausing and resuming a printer change nothing PAPPL saves, but are events. PAPPL calls
// this with its own locks held: it only asks the saver's thread to save.
void eventCallback(pappl_system_t* /*system*/, pappl_printer_t* /*printer*/, pappl_job_t* /*job*/,
                   pappl_event_t event, void* /*data*/) {
    if (!(event & (PAPPL_EVENT_PRINTER_STATE_CHANGED | PAPPL_EVENT_PRINTER_STOPPED))) return;
    {
        std::lock_guard held(gSaver.lock);
        gSaver.pending = true;
    }
    gSaver.asked.notify_all();
}

void pauseSavedPrinters(pappl_system_t* system, const std::string& stateFile) {
    std::ifstream in(pausedFile(stateFile));
    struct Search {
        std::string name;
        pappl_printer_t* found = nullptr;
    };
    for (Search search; std::getline(in, search.name);) {
        // The same object serves each line, so without this reset a name whose printer is gone
        // would pause the previous line's printer.
        search.found = nullptr;
        papplSystemIteratePrinters(
            system,
            [](pappl_printer_t* printer, void* data) {
                auto* wanted = static_cast<Search*>(data);
                if (wanted->name == papplPrinterGetName(printer)) wanted->found = printer;
            },
            &search);
        if (search.found) papplPrinterPause(search.found);
    }
}

}  // namespace

void saveFinalState(pappl_system_t* system, const std::function<void()>& settle) {
    stopSaving();
    savePaused(system, gSaver.stateFile);
    settle();
    saveStateKeepingRefused(system, gSaver.stateFile);
}

void finishSaving(pappl_system_t* system) {
    // The name stays empty until saveStateInBackground runs, so deleting a system whose setup
    // failed early writes nothing.
    if (!gSaver.stateFile.empty()) saveFinalState(system, [] {});
}

void saveStateInBackground(pappl_system_t* system, const std::string& stateFile) {
    pauseSavedPrinters(system, stateFile);
    // Set before the thread starts, because the thread reads it without the lock.
    gSaver.stateFile = stateFile;
    gSaver.thread = std::thread([system] { gSaver.run(system); });
    // The callbacks come last, so the pauses restored above ask for no save.
    papplSystemSetSaveCallback(system, saveCallback, nullptr);
    papplSystemSetEventCallback(system, eventCallback, nullptr);
}

}  // namespace app
