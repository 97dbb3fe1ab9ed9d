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

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "app/document_formats.hpp"
#include "app/job_history.hpp"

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

// The printer's job that has waited longest to print, of those of the highest job-priority:
// its pending job of the lowest id (PAPPL lists the active jobs newest first, and starts the
// newest). A raster document that a client streams is pending too while it is sent, but its
// client's thread holds the lane all that time.
int priorityOf(pappl_job_t* job) {
    ipp_attribute_t* const priority = papplJobGetAttribute(job, "job-priority");
    return priority ? ippGetInteger(priority, 0) : 50;
}

pappl_job_t* firstPendingJob(pappl_printer_t* printer) {
    pappl_job_t* found = nullptr;
    papplPrinterIterateActiveJobs(
        printer,
        [](pappl_job_t* job, void* data) {
            auto* first = static_cast<pappl_job_t**>(data);
            if (papplJobGetState(job) != IPP_JSTATE_PENDING) return;
            if (!*first || priorityOf(job) > priorityOf(*first) ||
                (priorityOf(job) == priorityOf(*first) &&
                 papplJobGetID(job) < papplJobGetID(*first))) {
                *first = job;
            }
        },
        &found, 1, papplPrinterGetNumberOfActiveJobs(printer));
    return found;
}

template <typename Function>
Function libraryFunction(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool isStreamedRaster(pappl_job_t* job) {
    const char* format = papplJobGetFormat(job);
    return format &&
           (std::strcmp(format, "image/pwg-raster") == 0 || std::strcmp(format, "image/urf") == 0);
}

// A raster document for a printer that holds new jobs. PAPPL 1.3.1 prints a raster only as
// its client sends it, so it cannot be held, and refuses it through a path that takes the
// printer's lock and then the system's. It is refused here instead, in the same words of
// IPP, its job cancelled through PAPPL's own cancel, which takes the printer's lock alone.
void refuseHeldRaster(pappl_client_t* client, pappl_job_t* job) {
    static constexpr const char* kMessage =
        "the printer holds new jobs, and a PWG or Apple raster prints as it is sent: send "
        "it again once the printer releases held jobs";
    papplLogJob(job, PAPPL_LOGLEVEL_INFO, "Refused: %s.", kMessage);
    papplJobSetMessage(job, "%s", kMessage);
    papplClientRespondIPP(client, IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, "%s", kMessage);
    http_t* http = papplClientGetHTTP(client);
    if (httpGetState(http) == HTTP_STATE_POST_RECV) {
        char discarded[8192];
        while (httpRead2(http, discarded, sizeof discarded) > 0) {
        }
    }
    ippAddInteger(papplClientGetResponse(client), IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id",
                  papplJobGetID(job));
    papplJobCancel(job);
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
    if (next) app::explainUnprintableFormat(next);
    void* result = next ? library(next) : nullptr;
    app::trimJobHistory(printer);
    return result;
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
    if (!app::isStreamedRaster(job)) return library(client, job);
    pappl_printer_t* printer = papplJobGetPrinter(job);
    std::lock_guard hold(app::laneOf(printer).running);
    if (papplPrinterIsHoldingNewJobs(printer)) return app::refuseHeldRaster(client, job);
    library(client, job);
    app::trimJobHistory(printer);
}
