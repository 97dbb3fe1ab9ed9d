// One job at a time per printer. PAPPL 1.3.1 decides to start a job by reading whether the
// printer is processing before it takes the printer's lock, and the job it starts says so
// only once its thread runs: two clients that submit at once start two jobs (or one job
// twice) on one printer, which then share its device. A raster document streamed from its
// client runs in that client's thread, beside any job already started.
//
// The ways in to a job are PAPPL functions that the library reaches through its symbol
// table (the thread it starts for a job, and the copying of a document's data), so the
// server program provides them, and runs PAPPL's own only while it holds the printer's
// lane: a job's thread that finds the lane taken waits, then prints the printer's first
// pending job (if the one it was started for has been printed meanwhile, it prints the
// next, or nothing).
#include "app/printer_lanes.hpp"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace app {

namespace {

struct Lane {
    std::mutex running;
};

std::mutex gLanesLock;
std::map<const pappl_printer_t*, std::unique_ptr<Lane>> gLanes;  // a handful of printers
double gDocumentTimeout = kDefaultDocumentTimeout;

Lane& laneOf(const pappl_printer_t* printer) {
    std::lock_guard hold(gLanesLock);
    std::unique_ptr<Lane>& lane = gLanes[printer];
    if (!lane) lane = std::make_unique<Lane>();
    return *lane;
}

// The printer's first job waiting to print. A raster document that a client streams is
// pending too while it is sent, but its client's thread holds the lane all that time.
pappl_job_t* firstPendingJob(pappl_printer_t* printer) {
    pappl_job_t* found = nullptr;
    papplPrinterIterateActiveJobs(
        printer,
        [](pappl_job_t* job, void* data) {
            auto* first = static_cast<pappl_job_t**>(data);
            if (!*first && papplJobGetState(job) == IPP_JSTATE_PENDING) *first = job;
        },
        &found, 1, papplPrinterGetNumberOfActiveJobs(printer));
    return found;
}

template <typename Function>
Function libraryFunction(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

void setDocumentTimeout(double seconds) {
    gDocumentTimeout = seconds;
}

}  // namespace app

// The thread PAPPL starts for a job.
extern "C" void* _papplJobProcess(pappl_job_t* job) {
    using Process = void* (*)(pappl_job_t*);
    static const auto library = app::libraryFunction<Process>("_papplJobProcess");
    if (!library) return nullptr;
    pappl_printer_t* printer = papplJobGetPrinter(job);
    std::lock_guard hold(app::laneOf(printer).running);
    pappl_job_t* next = app::firstPendingJob(printer);
    return next ? library(next) : nullptr;
}

// A document as its client sends it. A raster document is printed as it comes, in the
// client's thread; PAPPL refuses one for a printer that is busy, and aborting it takes the
// printer's lock and then the system's, the opposite order of every state save. Holding the
// printer's lane first, the document waits for the printer instead, and PAPPL finds it idle.
// A client that stops sending without closing the connection ends its job after the
// document timeout, instead of holding the printer for as long as it stays connected.
extern "C" void _papplJobCopyDocumentData(pappl_client_t* client, pappl_job_t* job) {
    using Copy = void (*)(pappl_client_t*, pappl_job_t*);
    static const auto library = app::libraryFunction<Copy>("_papplJobCopyDocumentData");
    if (!library) return;
    httpSetTimeout(papplClientGetHTTP(client), app::gDocumentTimeout, nullptr, nullptr);
    const std::string format = papplJobGetFormat(job) ? papplJobGetFormat(job) : "";
    if (format != "image/pwg-raster" && format != "image/urf") return library(client, job);
    std::lock_guard hold(app::laneOf(papplJobGetPrinter(job)).running);
    library(client, job);
}
