#include "app/server_stop.hpp"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <thread>
#include <vector>

#include "app/job_worker.hpp"
#include "app/server_socket.hpp"
#include "app/state_saver.hpp"

// PAPPL's own, which it exports and does not declare: a job's state, and the start of a
// printer's next pending job.
extern "C" void _papplJobSetState(pappl_job_t* job, ipp_jstate_t state);
extern "C" void _papplPrinterCheckJobs(pappl_printer_t* printer);

namespace app {

namespace {

// How long the workers have to end their page once asked to stop.
constexpr auto kWorkerGrace = std::chrono::seconds(2);

std::atomic<bool> gSignalled{false};
std::atomic<bool> gStopping{false};
std::atomic<std::size_t> gHeld{0};  // jobs whose thread waits for the end
struct sigaction gPapplTerm {
}, gPapplInt{};

void onSignal(int signal) {
    gSignalled = true;
    const struct sigaction& chained = signal == SIGINT ? gPapplInt : gPapplTerm;
    if (chained.sa_handler != SIG_DFL && chained.sa_handler != SIG_IGN &&
        chained.sa_handler != nullptr) {
        chained.sa_handler(signal);
    }
}

sigset_t stopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

// PAPPL sets its signal handlers as its loop starts: ours come after and call PAPPL's. Until
// then the signals wait, blocked, so that none reaches PAPPL's alone.
void chainSignals() {
    struct sigaction ours {};
    ours.sa_handler = onSignal;
    ours.sa_flags = SA_RESTART;
    sigemptyset(&ours.sa_mask);
    ::sigaction(SIGTERM, &ours, &gPapplTerm);
    ::sigaction(SIGINT, &ours, &gPapplInt);
    const sigset_t signals = stopSignals();
    ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

template <typename Visit>
void forEachPrinter(pappl_system_t* system, Visit visit) {
    papplSystemIteratePrinters(
        system, [](pappl_printer_t* printer, void* data) { (*static_cast<Visit*>(data))(printer); },
        &visit);
}

std::vector<pappl_job_t*> activeJobs(pappl_printer_t* printer) {
    std::vector<pappl_job_t*> jobs;
    papplPrinterIterateActiveJobs(
        printer,
        [](pappl_job_t* job, void* data) {
            static_cast<std::vector<pappl_job_t*>*>(data)->push_back(job);
        },
        &jobs, 1, papplPrinterGetNumberOfActiveJobs(printer));
    return jobs;
}

// The jobs that are printing, or waiting for their device, back in their queues.
void requeuePrintingJobs(pappl_system_t* system, bool log) {
    forEachPrinter(system, [log](pappl_printer_t* printer) {
        for (pappl_job_t* job : activeJobs(printer)) {
            if (papplJobGetState(job) != IPP_JSTATE_PROCESSING) continue;
            _papplJobSetState(job, IPP_JSTATE_PENDING);
            papplJobSetReasons(job, PAPPL_JREASON_NONE, PAPPL_JREASON_JOB_PRINTING);
            if (log) {
                papplLogJob(job, PAPPL_LOGLEVEL_WARN,
                            "The server stopped before the job ended: it prints again from its "
                            "start when the server next starts.");
            }
        }
    });
}

struct Watch {
    bool started = false;
    std::chrono::steady_clock::time_point stopAsked{};
    std::size_t workers = 0;  // running when the stop was asked
};

// Runs every second on PAPPL's loop, which holds no job's or printer's lock meanwhile.
bool tick(pappl_system_t* system, void* data) {
    Watch& watch = *static_cast<Watch*>(data);
    if (!watch.started) {
        watch.started = true;
        chainSignals();
        // Jobs kept from the last run: PAPPL starts a printer's queue only when a job comes.
        forEachPrinter(system, [](pappl_printer_t* printer) {
            if (papplPrinterGetState(printer) != IPP_PSTATE_STOPPED &&
                papplPrinterGetNumberOfActiveJobs(printer) > 0) {
                _papplPrinterCheckJobs(printer);
            }
        });
    }
    // Without jobs PAPPL's loop ends by itself before its timers run.
    if (!gSignalled && !papplSystemIsShutdown(system)) return true;
    const auto now = std::chrono::steady_clock::now();
    if (!gStopping) {
        gStopping = true;
        watch.stopAsked = now;
        papplLog(system, PAPPL_LOGLEVEL_INFO, "Stopping: the jobs under way end their page.");
        watch.workers = runningWorkers();
        cancelAllWorkers();
        return true;
    }
    // Each job that was printing ends its page and hands the printer the rest; one whose
    // printer takes nothing never does.
    if (gHeld < watch.workers && now - watch.stopAsked < kWorkerGrace) return true;
    saveFinalState(system, [system] { requeuePrintingJobs(system, true); });
    papplLog(system, PAPPL_LOGLEVEL_INFO, "Stopped; the unfinished jobs are kept.");
    ::unlink(serverSocketPath().c_str());
    // PAPPL's own end would wait for the held jobs.
    ::_exit(0);
}

}  // namespace

void requeueUnfinishedJobs(pappl_system_t* system) {
    requeuePrintingJobs(system, false);
}

void holdStopSignals() {
    const sigset_t signals = stopSignals();
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void stopPromptly(pappl_system_t* system) {
    static Watch watch;
    // Due at once: the first tick runs as PAPPL's loop starts.
    papplSystemAddTimerCallback(system, std::time(nullptr), 1, tick, &watch);
}

void holdJobIfStopping() {
    if (!gStopping) return;
    ++gHeld;
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace app
