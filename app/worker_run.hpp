// Starting a PAPPL job's worker and reporting how it ended, shared by the raster callbacks
// and the document filters.
#pragma once

#include <pappl/pappl.h>

#include <memory>
#include <string>
#include <vector>

#include "app/job_worker.hpp"

namespace app {

// The bytes a job handed to PAPPL's device, and how many the device had written before:
// PAPPL buffers writes, and its flush says nothing of a failure, so the job's end compares
// what the device wrote (its metrics count the bytes that reached it) with what it was given.
struct DeviceTally {
    pappl_device_t* device = nullptr;
    std::size_t writtenBefore = 0;
    std::size_t handed = 0;
    std::string uri;      // the printer's device
    std::string failure;  // why the device refused a write, naming it; empty until it does
};

// Starts the worker of `job` with `arguments` after the mode and the printer's profile;
// its stream goes to `device`, counted in `tally`. With an `inputFd`, that descriptor is
// its standard input. Logs and returns nothing when it cannot start.
std::unique_ptr<JobWorker> startJobWorker(pappl_job_t* job, pappl_device_t* device,
                                          const std::string& mode,
                                          const std::vector<std::string>& arguments, int inputFd,
                                          std::shared_ptr<DeviceTally>* tally);

// Waits for the worker and reports how the job went: false when the job failed, with the
// worker's one line in the job's log and its state message. A worker still printing is
// cancelled when the job is.
bool endJobWorker(pappl_job_t* job, pappl_device_t* device, JobWorker& worker, bool cancelled,
                  const DeviceTally& tally);

// Aborts the job with `message` in its log and state message; false, for returning.
bool refuseJob(pappl_job_t* job, const std::string& message, pappl_jreason_t reason);

}  // namespace app
