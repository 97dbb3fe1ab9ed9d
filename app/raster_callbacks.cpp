#include "app/raster_callbacks.hpp"

#include <memory>
#include <string>
#include <vector>

#include "app/job_worker.hpp"
#include "app/page_crop.hpp"
#include "app/raster_header_tap.hpp"
#include "app/worker_protocol.hpp"
#include "app/worker_run.hpp"

namespace app {

namespace {

// One job's link to its worker, kept as the PAPPL job's data from start to end of job.
struct WorkerJob {
    std::shared_ptr<DeviceTally> tally;
    std::unique_ptr<JobWorker> worker;
    bool cancelled = false;
    bool failed = false;
    std::vector<std::uint8_t> record;  // the record being sent, kept to save allocations
    std::uint32_t bytesPerLine = 0;    // of the page being sent
};

WorkerJob* workerJob(pappl_job_t* job) {
    return static_cast<WorkerJob*>(papplJobGetData(job));
}

void dropWorkerJob(pappl_job_t* job) {
    delete workerJob(job);
    papplJobSetData(job, nullptr);
}

// Sends one record; a worker that stopped taking input has ended the job. PAPPL ends a job
// whose line was refused without its end-of-job callback, so the worker's end is reported
// here, with its one line in the job's log.
bool sendRecord(pappl_job_t* job, pappl_device_t* device, WorkerJob& state) {
    if (state.failed) return false;
    // A cancel while the worker is slow to take the record cancels the worker there.
    if (state.worker->send(state.record, [job] { return papplJobIsCanceled(job); })) return true;
    state.failed = true;
    if (state.cancelled) return true;
    endJobWorker(job, device, *state.worker, false, *state.tally);
    dropWorkerJob(job);
    return false;
}

void putWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

bool startJob(pappl_job_t* job, pappl_pr_options_t* /*options*/, pappl_device_t* device) {
    auto state = std::make_unique<WorkerJob>();
    state->worker = startJobWorker(job, device, "raster", {}, -1, &state->tally);
    if (!state->worker) return false;
    papplJobSetData(job, state.release());
    return true;
}

bool startPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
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
    return sendRecord(job, device, *state);
}

bool writeLine(pappl_job_t* job, pappl_pr_options_t* /*options*/, pappl_device_t* device,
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
    return sendRecord(job, device, *state);
}

bool endPage(pappl_job_t* job, pappl_pr_options_t* /*options*/, pappl_device_t* device,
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
    return sendRecord(job, device, *state);
}

bool endJob(pappl_job_t* job, pappl_pr_options_t* /*options*/, pappl_device_t* device) {
    WorkerJob* state = workerJob(job);
    if (!state) return false;
    if (papplJobIsCanceled(job) && !state->cancelled) {
        state->cancelled = true;
        state->worker->cancel();
    }
    const bool ok = endJobWorker(job, device, *state->worker, state->cancelled, *state->tally);
    dropWorkerJob(job);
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

}  // namespace app
