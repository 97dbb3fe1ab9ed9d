// One job's worker process, seen from the printer application: the job runs in a process
// of its own (the module and the host keep one state per process, and the application
// prints for several printers at once in threads), fed over its standard input. Everything
// the worker prints is passed on to the printer as it comes, also while input is being
// sent, so that a printer that stalls holds up the worker and never the other way round.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace app {

class JobWorker {
  public:
    // Passes printer bytes on; returns false when the printer failed for good.
    using Deliver = std::function<bool(std::span<const std::uint8_t>)>;

    struct Outcome {
        int exitCode = -1;      // the worker's exit code, -1 when it did not exit by itself
        bool delivered = true;  // every byte the worker printed reached the printer
        std::string message;    // the worker's last line of standard error, if any
    };

    // Starts `program` with `arguments`; nothing and `error` set when it cannot start. With
    // an `inputFd`, that descriptor (a spooled document) is the worker's standard input and
    // send() has nothing to send to.
    static std::unique_ptr<JobWorker> start(const std::string& program,
                                            const std::vector<std::string>& arguments,
                                            Deliver deliver, std::string* error, int inputFd = -1);
    ~JobWorker();
    JobWorker(const JobWorker&) = delete;
    JobWorker& operator=(const JobWorker&) = delete;

    // Sends input, passing output on meanwhile; false when the worker stopped taking input
    // (it ended, or the printer failed). While it waits for the worker to take the input,
    // `cancelAsked` (when given) is asked now and then; once true, the worker is cancelled
    // and the rest is not sent (true, see cancelled()): the worker may hold much input
    // read ahead, and what it prints from it must not reach the printer after the cancel.
    bool send(std::span<const std::uint8_t> bytes, const std::function<bool()>& cancelAsked = {});
    // Asks the worker to stop at the next pass boundary and finish the page.
    void cancel();
    // Ends the input, passes on the rest of the output and waits for the worker. While it
    // waits, `cancelAsked` (when given) is asked between deliveries; once true, the worker
    // is cancelled.
    Outcome finish(const std::function<bool()>& cancelAsked = {});
    // Whether cancel() was called.
    bool cancelled() const { return cancelled_; }
    pid_t pid() const { return pid_; }

  private:
    JobWorker() = default;
    // Waits for one event and handles it; `wantWrite` also waits for room on the input.
    // Returns false when nothing more can happen.
    // `timeoutMs` bounds the wait (-1: none).
    bool pumpOnce(bool wantWrite, bool* writable, int timeoutMs = -1);
    void readOutput();
    void readErrors();

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
    Deliver deliver_;
    bool delivered_ = true;
    bool cancelled_ = false;
    std::string errorText_;
    std::vector<std::uint8_t> buffer_;
};

// The workers running now, for a server that stops: each is asked to stop as a cancel
// asks it (SIGTERM), and how many have not yet ended.
void cancelAllWorkers();
std::size_t runningWorkers();

// Where the worker program is: $PINPRINT_APP_WORKER, else beside the running program, else
// in ../lib/pinprint/ from it (an installed tree).
std::string workerProgramPath();

}  // namespace app
