#include "app/raster_callbacks.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/job_worker.hpp"
#include "app/page_crop.hpp"
#include "app/raster_header_tap.hpp"
#include "app/worker_protocol.hpp"

namespace app {

namespace {

// The bytes a job handed to PAPPL's device, and how many the device had written before:
// PAPPL buffers writes, and its flush says nothing of a failure, so the job's end compares
// what the device wrote (its metrics count the bytes that reached it) with what it was given.
struct DeviceTally {
    pappl_device_t* device = nullptr;
    std::size_t writtenBefore = 0;
    std::size_t handed = 0;
};

std::size_t bytesWritten(pappl_device_t* device) {
    pappl_devmetrics_t metrics{};
    papplDeviceGetMetrics(device, &metrics);
    return metrics.write_bytes;
}

// One job's link to its worker, kept as the PAPPL job's data from start to end of job.
struct WorkerJob {
    std::shared_ptr<DeviceTally> tally;
    std::unique_ptr<JobWorker> worker;
    bool cancelled = false;
    bool failed = false;
    std::vector<std::uint8_t> record;  // the record being sent, kept to save allocations
    std::uint32_t bytesPerLine = 0;    // of the page being sent
};

const char* profileOf(pappl_job_t* job) {
    return papplPrinterGetDriverName(papplJobGetPrinter(job));
}

JobWorker::Deliver toDevice(std::shared_ptr<DeviceTally> tally) {
    return [tally](std::span<const std::uint8_t> bytes) {
        if (papplDeviceWrite(tally->device, bytes.data(), bytes.size()) < 0) return false;
        tally->handed += bytes.size();
        return true;
    };
}

// Starts the worker of a job; logs and returns nothing when it cannot start.
std::unique_ptr<JobWorker> startWorker(pappl_job_t* job, pappl_device_t* device,
                                       const std::string& mode,
                                       std::shared_ptr<DeviceTally>* tally) {
    std::string error;
    *tally = std::make_shared<DeviceTally>(DeviceTally{device, bytesWritten(device), 0});
    auto worker = JobWorker::start(workerProgramPath(), {mode, "--profile", profileOf(job)},
                                   toDevice(*tally), &error);
    if (!worker) papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", error.c_str());
    return worker;
}

// Waits for the worker and reports how the job went. A worker that still has the whole job
// to print (a text job) is cancelled when the job is, while it prints.
bool endWorker(pappl_job_t* job, pappl_device_t* device, JobWorker& worker, bool cancelled,
               const DeviceTally& tally) {
    const JobWorker::Outcome outcome = worker.finish([job] { return papplJobIsCanceled(job); });
    cancelled = cancelled || worker.cancelled();
    papplDeviceFlush(device);
    if (!outcome.delivered || bytesWritten(device) - tally.writtenBefore < tally.handed) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "The printer stopped taking data.");
        return false;
    }
    if (outcome.exitCode == kWorkerDone) {
        if (!outcome.message.empty()) {
            papplLogJob(job, PAPPL_LOGLEVEL_WARN, "%s", outcome.message.c_str());
        }
        return true;
    }
    if (cancelled && outcome.exitCode != kWorkerBadInput) return true;
    std::string message = outcome.message;
    if (message.empty()) {
        message = outcome.exitCode < 0
                      ? "the job worker was killed by a signal"
                      : "the job worker ended with exit code " + std::to_string(outcome.exitCode);
    }
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", message.c_str());
    papplJobSetMessage(job, "%s", message.c_str());
    return false;
}

WorkerJob* workerJob(pappl_job_t* job) {
    return static_cast<WorkerJob*>(papplJobGetData(job));
}

void dropWorkerJob(pappl_job_t* job) {
    delete workerJob(job);
    papplJobSetData(job, nullptr);
}

// Sends one record; a worker that stopped taking input has ended the job.
bool sendRecord(WorkerJob& state) {
    if (state.failed) return false;
    if (!state.worker->send(state.record)) state.failed = true;
    return !state.failed || state.cancelled;
}

void putWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

bool startJob(pappl_job_t* job, pappl_pr_options_t* /*options*/, pappl_device_t* device) {
    auto state = std::make_unique<WorkerJob>();
    state->worker = startWorker(job, device, "raster", &state->tally);
    if (!state->worker) return false;
    papplJobSetData(job, state.release());
    return true;
}

bool startPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* /*device*/,
               unsigned /*page*/) {
    WorkerJob* state = workerJob(job);
    if (!state) return false;
    std::string error;
    const std::string format = papplJobGetFormat(job);
    const bool rasterDocument = format == "image/pwg-raster" || format == "image/urf";
    const auto header =
        pageHeaderFor(options->header, rasterDocument ? lastRasterHeaderRead() : nullptr, &error);
    if (!header) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", error.c_str());
        papplJobSetMessage(job, "%s", error.c_str());
        state->failed = true;
        return false;
    }
    state->record.assign(1, kPageTag);
    const PageHeader& h = *header;
    state->bytesPerLine = h.bytesPerLine;
    for (std::uint32_t word :
         {h.width, h.height, h.bytesPerLine, static_cast<std::uint32_t>(h.format), h.cropLeft,
          h.cropWidth, h.resolutionX, h.resolutionY}) {
        putWord(state->record, word);
    }
    return sendRecord(*state);
}

bool writeLine(pappl_job_t* job, pappl_pr_options_t* /*options*/, pappl_device_t* /*device*/,
               unsigned /*y*/, const unsigned char* line) {
    WorkerJob* state = workerJob(job);
    if (!state) return false;
    if (state->cancelled) return true;
    if (papplJobIsCanceled(job)) {
        // The worker finishes the pass it is printing and ejects the page.
        state->cancelled = true;
        state->worker->cancel();
        return true;
    }
    state->record.assign(1, kLineTag);
    state->record.insert(state->record.end(), line, line + state->bytesPerLine);
    return sendRecord(*state);
}

bool endPage(pappl_job_t* job, pappl_pr_options_t* /*options*/, pappl_device_t* /*device*/,
             unsigned /*page*/) {
    WorkerJob* state = workerJob(job);
    if (!state) return false;
    if (!state->cancelled && papplJobIsCanceled(job)) {
        // Cancelled between lines: PAPPL sends no more of them.
        state->cancelled = true;
        state->worker->cancel();
    }
    if (state->cancelled) return true;
    state->record.assign(1, kEndPageTag);
    return sendRecord(*state);
}

bool endJob(pappl_job_t* job, pappl_pr_options_t* /*options*/, pappl_device_t* device) {
    WorkerJob* state = workerJob(job);
    if (!state) return false;
    if (papplJobIsCanceled(job) && !state->cancelled) {
        state->cancelled = true;
        state->worker->cancel();
    }
    const bool ok = endWorker(job, device, *state->worker, state->cancelled, *state->tally);
    dropWorkerJob(job);
    return ok;
}

// text/plain: the whole file goes to a worker running the text job.
bool printTextFile(pappl_job_t* job, pappl_device_t* device, void* /*data*/) {
    const int fd = ::open(papplJobGetFilename(job), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Cannot open the job's text.");
        return false;
    }
    std::shared_ptr<DeviceTally> tally;
    auto worker = startWorker(job, device, "text", &tally);
    bool sent = worker != nullptr;
    std::array<std::uint8_t, 65536> chunk;
    ssize_t got = 0;
    while (sent && (got = ::read(fd, chunk.data(), chunk.size())) > 0) {
        sent = worker->send(std::span<const std::uint8_t>(chunk.data(), static_cast<size_t>(got)));
    }
    ::close(fd);
    if (!worker) return false;
    papplJobSetImpressions(job, 1);
    const bool ok = endWorker(job, device, *worker, papplJobIsCanceled(job), *tally);
    if (ok) papplJobSetImpressionsCompleted(job, 1);
    return ok;
}

}  // namespace

void installRasterCallbacks(pappl_pr_driver_data_t* data) {
    data->rstartjob_cb = startJob;
    data->rstartpage_cb = startPage;
    data->rwriteline_cb = writeLine;
    data->rendpage_cb = endPage;
    data->rendjob_cb = endJob;
}

void addTextFilter(pappl_system_t* system) {
    papplSystemAddMIMEFilter(system, "text/plain", "image/pwg-raster", printTextFile, nullptr);
}

}  // namespace app
