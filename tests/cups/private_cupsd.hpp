// A private CUPS server for one test: cupsd -f with its own configuration in a temporary
// folder, listening on a free loopback port, with a ServerBin of links to the system's
// filters and backends plus copies of this build's filters, staged where cupsd's user may
// run them. Works as root and as any other user, from a tree that only its owner may enter. Every
// command and every wait is bounded in time, and the server is stopped when the object goes, also
// when a test fails.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>

namespace testing_support {

class PrivateCupsd {
  public:
    // Starts the server in `folder` (made fresh); nothing, with `error`, when it will not run.
    static std::unique_ptr<PrivateCupsd> start(const std::string& folder, std::string* error);
    ~PrivateCupsd();
    PrivateCupsd(const PrivateCupsd&) = delete;
    PrivateCupsd& operator=(const PrivateCupsd&) = delete;

    const std::string& folder() const { return folder_; }
    // Runs a CUPS command line (lpadmin, lp, lpstat) against this server; returns its exit
    // code, with its standard output and error in `output`.
    int run(const std::string& command, std::string* output) const;
    // Adds an enabled queue with a PPD whose device is the file `device`.
    bool addQueue(const std::string& name, const std::string& ppd, const std::string& device,
                  std::string* output) const;
    // Submits a file; the job's number, or 0 with `output` saying why.
    int print(const std::string& queue, const std::string& file, const std::string& options,
              std::string* output) const;
    // Waits until the job has ended or was stopped by a failing filter; true when it
    // completed (not aborted, cancelled or stopped).
    bool waitForJob(int job, std::chrono::seconds limit) const;
    // The server's error log, for failure messages.
    std::string errorLog() const;

  private:
    PrivateCupsd() = default;

    std::string folder_;
    std::string server_;  // 127.0.0.1:PORT
    pid_t pid_ = -1;
};

}  // namespace testing_support
