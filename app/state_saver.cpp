#include "app/state_saver.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace app {

namespace {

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
            if (stopping) return;
            pending = false;
            held.unlock();
            papplSystemSaveState(system, stateFile.c_str());
            held.lock();
        }
    }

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

bool saveCallback(pappl_system_t* system, void* /*data*/) {
    if (papplSystemIsShutdown(system)) {
        {
            std::lock_guard held(gSaver.lock);
            gSaver.stopping = true;
        }
        gSaver.asked.notify_all();
        if (gSaver.thread.joinable()) gSaver.thread.join();
        return papplSystemSaveState(system, gSaver.stateFile.c_str());
    }
    {
        std::lock_guard held(gSaver.lock);
        gSaver.pending = true;
    }
    gSaver.asked.notify_all();
    return true;
}

}  // namespace

void saveStateInBackground(pappl_system_t* system, const std::string& stateFile) {
    gSaver.stateFile = stateFile;
    gSaver.thread = std::thread([system] { gSaver.run(system); });
    papplSystemSetSaveCallback(system, saveCallback, nullptr);
}

}  // namespace app
