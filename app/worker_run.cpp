/*
 * Connects a worker process to a PAPPL device. startJobWorker launches the worker with a callback
 * that writes its stream to the device and keeps count in a DeviceTally; endJobWorker waits for
 * it, flushes the device, and weighs the counts, the exit code and any cancellation into the job's
 * result. Both must work on the same tally, since the end measures against the device's byte count
 * stored at the start.
 */
#include "app/worker_run.hpp"

#include <cerrno>

#include "app/file_scheme.hpp"
#include "app/server_stop.hpp"
#include "app/socket_send_buffer.hpp"
#include "app/worker_protocol.hpp"

namespace app {

namespace {

const char* profileOf(pappl_job_t* job) {
    return papplPrinterGetDriverName(papplJobGetPrinter(job));
}

std::size_t bytesWritten(pappl_device_t* device) {
    pappl_devmetrics_t metrics{};
    papplDeviceGetMetrics(device, &metrics);
    return metrics.write_bytes;
}

// Why the printer at `uri` refused a write that failed with `error`.
std::string deviceFailure(const std::string& uri, int error) {
    if (error == ETIMEDOUT) {
        return "the printer at " + uri + " took no data for " + std::to_string(deviceTimeout()) +
               " s (device-timeout)";
    }
    return "the printer at " + uri + " stopped taking data";
}

// The callback shares ownership of the tally, so the tally lives at least as long as the callback.
// Only the first failure is recorded, with errno read straight after the write that set it.
JobWorker::Deliver toDevice(std::shared_ptr<DeviceTally> tally) {
    return [tally](std::span<const std::uint8_t> bytes) {
        if (papplDeviceWrite(tally->device, bytes.data(), bytes.size()) >= 0) {
            tally->handed += bytes.size();
            return true;
        }
        if (tally->failure.empty()) tally->failure = deviceFailure(tally->uri, errno);
        return false;
    };
}

}  // namespace

std::unique_ptr<JobWorker> startJobWorker(pappl_job_t* job, pappl_device_t* device,
                                          const std::string& mode,
                                          const std::vector<std::string>& arguments, int inputFd,
                                          std::shared_ptr<DeviceTally>* tally) {
    std::vector<std::string> all = {mode, "--profile", profileOf(job)};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::string error;
    // The URI may be null, which a std::string must not be built from. The byte count is stored
    // before the worker starts, so none of this job's output falls into it.
    const char* const uri = papplPrinterGetDeviceURI(papplJobGetPrinter(job));
    *tally = std::make_shared<DeviceTally>(
        DeviceTally{device, bytesWritten(device), 0, uri ? uri : "", {}});
    noteDeviceConnection(device);
    auto worker = JobWorker::start(workerProgramPath(), all, toDevice(*tally), &error, inputFd);
    if (!worker) papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", error.c_str());
    return worker;
}

// The message goes through "%s" so that a percent sign in it is not taken as a format.
bool refuseJob(pappl_job_t* job, const std::string& message, pappl_jreason_t reason) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", message.c_str());
    papplJobSetMessage(job, "%s", message.c_str());
    if (reason != PAPPL_JREASON_NONE) papplJobSetReasons(job, reason, PAPPL_JREASON_NONE);
    return false;
}

bool endJobWorker(pappl_job_t* job, pappl_device_t* device, JobWorker& worker, bool cancelled,
                  const DeviceTally& tally) {
    const JobWorker::Outcome outcome = worker.finish([job] { return papplJobIsCanceled(job); });
    cancelled = cancelled || worker.cancelled();
    papplDeviceFlush(device);
    holdJobIfStopping();
    // PAPPL keeps the device open for the printer's next job: that job gets a connection of
    // its own (after the flush, which drops what the failed connection could not take).
    if (!tally.failure.empty() && tally.uri.starts_with("socket://")) reconnectDevice(device);
    if (const auto lost = lostFileOutput(device)) return refuseJob(job, *lost, PAPPL_JREASON_NONE);
    // Read after the flush, so that buffered bytes count. With 1000 bytes written before and 500
    // handed over, a counter at 1400 shows only 400 arrived, and the job fails whatever the
    // worker's exit code.
    if (!outcome.delivered || bytesWritten(device) - tally.writtenBefore < tally.handed) {
        return refuseJob(job,
                         tally.failure.empty() ? "the printer stopped taking data" : tally.failure,
                         PAPPL_JREASON_NONE);
    }
    if (outcome.exitCode == kWorkerDone) {
        if (!outcome.message.empty()) {
            papplLogJob(job, PAPPL_LOGLEVEL_WARN, "%s", outcome.message.c_str());
        }
        return true;
    }
    // A cancelled job may end with another exit code and still count as ended properly; bad input
    // is reported even then.
    if (cancelled && outcome.exitCode != kWorkerBadInput) return true;
    std::string message = outcome.message;
    if (message.empty()) {
        message = outcome.exitCode < 0
                      ? "the job worker was killed by a signal"
                      : "the job worker ended with exit code " + std::to_string(outcome.exitCode);
    }
    return refuseJob(job, message,
                     outcome.exitCode == kWorkerBadInput ? PAPPL_JREASON_DOCUMENT_FORMAT_ERROR
                                                         : PAPPL_JREASON_NONE);
}

}  // namespace app
