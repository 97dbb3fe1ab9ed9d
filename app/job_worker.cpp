/*
 * Runs a job's worker program as a child process and carries bytes both ways. start spawns it with
 * pipes on its standard streams, send feeds it, and finish ends its input, drains what is left and
 * reaps it. Both send and finish go through pumpOnce, which hands the worker's output to the
 * deliver callback and keeps the tail of its error text; reading while writing keeps the two
 * processes from blocking on each other's full pipes. The live pids sit in a set under a mutex, so
 * that cancelAllWorkers reaches the workers of every thread.
 */
#include "app/job_worker.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "app/worker_protocol.hpp"
#include "host/runtime/program_paths.hpp"

extern char** environ;

namespace app {

namespace {

constexpr std::size_t kReadChunk = 65536;
constexpr int kOutputPipeBytes = 16384;
// Only the end of the error text is kept, since finish reports just its last line.
constexpr std::size_t kErrorTextLimit = 4096;
// How often a worker that prints nothing is asked about a cancel while it is waited for.
constexpr int kCancelPollMs = 100;

std::mutex gWorkersLock;
std::set<pid_t> gWorkers;

void noteWorker(pid_t pid, bool running) {
    std::lock_guard hold(gWorkersLock);
    if (running) {
        gWorkers.insert(pid);
    } else {
        gWorkers.erase(pid);
    }
}

// The -1 left behind marks the descriptor as closed: pumpOnce skips it, and closing it again does
// nothing.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The last non-empty line of `text`.
std::string lastLine(const std::string& text) {
    // Trailing line ends are skipped first: "page 1\nno paper\r\n" gives "no paper". Text of
    // nothing but line ends gives an empty string.
    std::size_t end = text.find_last_not_of("\r\n");
    if (end == std::string::npos) return {};
    const std::size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

}  // namespace

// Only sends the signal. Each worker is still drained and reaped by its own JobWorker, whose
// cancelled_ stays false.
void cancelAllWorkers() {
    std::lock_guard hold(gWorkersLock);
    for (const pid_t pid : gWorkers) ::kill(pid, SIGTERM);
}

std::size_t runningWorkers() {
    std::lock_guard hold(gWorkersLock);
    return gWorkers.size();
}

std::string workerProgramPath() {
    if (const char* path = std::getenv("PINPRINT_APP_WORKER"); path && *path) return path;
    // Beside the program (the build tree), else where an installed bin/pinprint-app has it:
    // beside the module.
    return host::besideProgram(kWorkerProgram);
}

// Returns null with `error` set on failure. With an inputFd of 0 or more the worker reads its
// document from there and send has no pipe to write to; the descriptor stays the caller's to
// close.
std::unique_ptr<JobWorker> JobWorker::start(const std::string& program,
                                            const std::vector<std::string>& arguments,
                                            Deliver deliver, std::string* error, int inputFd) {
    // Close-on-exec everywhere: workers of other printers start from other threads, and an
    // inherited pipe end would keep this worker's input from ever reaching its end.
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return nullptr;
    }
    if (::pipe2(out, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe: ") + std::strerror(errno);
        ::close(in[0]), ::close(in[1]);
        return nullptr;
    }
    // What the worker has printed and the printer has not taken waits in this pipe, and a
    // cancelled job still sends it: the system's 64 KiB would be several passes.
    ::fcntl(out[0], F_SETPIPE_SZ, kOutputPipeBytes);
    if (::pipe2(err, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe: ") + std::strerror(errno);
        ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates made by dup2 do not inherit close-on-exec, so 0, 1 and 2 survive into the
    // worker while the pipe ends they came from do not.
    posix_spawn_file_actions_adddup2(&actions, inputFd >= 0 ? inputFd : in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // PAPPL opens its listeners, clients' sockets, devices and spool files without
    // close-on-exec: none of them is the worker's.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    // These pointers reach into the strings of argv, so argv must not grow or change from here
    // until the spawn.
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    // Whatever signals the starting thread blocks, the worker takes SIGTERM, its cancel.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without this flag the mask set above would be ignored and the worker would inherit the
    // thread's.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno, which is why the message
    // below uses `spawned`.
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &actions, &attributes, pointers.data(), environ);
    posix_spawnattr_destroy(&attributes);
    // The worker's pipe ends are closed in this process next, whether or not the spawn worked:
    // while out[1] stayed open here, reading out[0] would never reach its end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]), ::close(out[1]), ::close(err[1]);
    if (spawned != 0) {
        *error = "cannot start " + program + ": " + std::strerror(spawned);
        ::close(in[1]), ::close(out[0]), ::close(err[0]);
        return nullptr;
    }
    // From here the destructor owns the process and the pipes, so dropping the pointer kills and
    // reaps the worker.
    std::unique_ptr<JobWorker> worker(new JobWorker);
    worker->pid_ = pid;
    noteWorker(pid, true);
    worker->input_ = in[1];
    if (inputFd >= 0) closeFd(worker->input_);
    worker->output_ = out[0];
    worker->errors_ = err[0];
    worker->deliver_ = std::move(deliver);
    worker->buffer_.resize(kReadChunk);
    // Being writable promises only some room. A blocking write of a large buffer could stall while
    // the worker waits for its own output to be read.
    if (worker->input_ >= 0) {
        ::fcntl(worker->input_, F_SETFL, ::fcntl(worker->input_, F_GETFL) | O_NONBLOCK);
    }
    return worker;
}

JobWorker::~JobWorker() {
    // Still positive only when finish has not run. SIGKILL cannot be caught or ignored, so the
    // wait that follows does not depend on the worker's cooperation.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        noteWorker(pid_, false);
    }
    closeFd(input_);
    closeFd(output_);
    closeFd(errors_);
}

void JobWorker::readOutput() {
    const ssize_t got = ::read(output_, buffer_.data(), buffer_.size());
    if (got > 0) {
        // Once the printer has failed, the rest is read and dropped so the worker can end.
        if (delivered_ &&
            !deliver_(std::span<const std::uint8_t>(buffer_.data(), static_cast<size_t>(got)))) {
            // From now on send returns false and deliver_ is not called again.
            delivered_ = false;
        }
        return;
    }
    // The end of the pipe or a real error closes it, which is how the loop in finish learns that
    // this stream is done.
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) closeFd(output_);
}

void JobWorker::readErrors() {
    char text[1024];
    const ssize_t got = ::read(errors_, text, sizeof text);
    if (got > 0) {
        errorText_.append(text, static_cast<std::size_t>(got));
        if (errorText_.size() > kErrorTextLimit) {
            errorText_.erase(0, errorText_.size() - kErrorTextLimit);
        }
        return;
    }
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) closeFd(errors_);
}

// One round of poll. False means nothing is left to wait for or poll failed; a timeout or an
// interrupted call returns true with `writable` untouched, so callers simply go round again.
bool JobWorker::pumpOnce(bool wantWrite, bool* writable, int timeoutMs) {
    pollfd fds[3];
    nfds_t count = 0;
    int outputIndex = -1, errorsIndex = -1, inputIndex = -1;
    // Closed pipes take no slot, so positions shift: with the output closed, errors get index 0
    // and the input index 1. An index of -1 means not polled.
    if (output_ >= 0) outputIndex = static_cast<int>(count), fds[count++] = {output_, POLLIN, 0};
    if (errors_ >= 0) errorsIndex = static_cast<int>(count), fds[count++] = {errors_, POLLIN, 0};
    if (wantWrite && input_ >= 0) {
        inputIndex = static_cast<int>(count), fds[count++] = {input_, POLLOUT, 0};
    }
    if (count == 0) return false;
    if (::poll(fds, count, timeoutMs) < 0) return errno == EINTR;
    // Any event leads to a read, not just POLLIN: a hang-up with no data left shows as POLLHUP
    // alone, and only the read that returns 0 closes the pipe.
    if (outputIndex >= 0 && fds[outputIndex].revents) readOutput();
    if (errorsIndex >= 0 && fds[errorsIndex].revents) readErrors();
    if (inputIndex >= 0 && fds[inputIndex].revents) {
        // The worker no longer reads its input, so further writes could only fail.
        if (fds[inputIndex].revents & (POLLERR | POLLHUP)) {
            closeFd(input_);
        } else if (writable) {
            *writable = true;
        }
    }
    return true;
}

// True means the job may go on to finish, not that all bytes went out: a cancel also returns true
// and drops the rest. False means the worker's input is closed, the printer failed or poll did.
bool JobWorker::send(std::span<const std::uint8_t> bytes,
                     const std::function<bool()>& cancelAsked) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (input_ < 0 || !delivered_) return false;
        if (cancelled_) return true;
        const bool watch = static_cast<bool>(cancelAsked);
        if (watch && cancelAsked()) {
            cancel();
            return true;
        }
        bool writable = false;
        // With a cancel callback the wait ends after 100 ms at most, so the loop asks again;
        // without one it lasts until a pipe has an event.
        if (!pumpOnce(true, &writable, watch ? kCancelPollMs : -1)) return false;
        if (!writable || input_ < 0) continue;
        // Of 100000 bytes an empty 64 KiB pipe takes 65536, and the remaining 34464 go out in
        // later rounds as the worker reads.
        const ssize_t written = ::write(input_, bytes.data() + done, bytes.size() - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
        } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
            closeFd(input_);  // the worker is gone (EPIPE)
        }
    }
    return delivered_;
}

void JobWorker::cancel() {
    // Signals once at most and does not wait; the worker may still send output, and finish is
    // still needed to collect it.
    if (pid_ > 0 && !cancelled_) ::kill(pid_, SIGTERM);
    cancelled_ = true;
}

JobWorker::Outcome JobWorker::finish(const std::function<bool()>& cancelAsked) {
    // Closing the pipe is how the worker learns that its document is complete; without it a worker
    // reading to the end would wait forever.
    closeFd(input_);
    // Drained before waitpid, because a worker blocked on a full pipe would never exit. Once a
    // cancel has been sent there is nothing more to ask, and the wait has no timeout.
    while (output_ >= 0 || errors_ >= 0) {
        const bool watch = cancelAsked && !cancelled_;
        if (watch && cancelAsked()) cancel();
        if (!pumpOnce(false, nullptr, watch ? kCancelPollMs : -1)) break;
    }
    Outcome outcome;
    int status = 0;
    while (pid_ > 0 && ::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    if (pid_ > 0) noteWorker(pid_, false);
    // The system may reuse the pid once it is reaped, so forgetting it keeps cancel and the
    // destructor from signalling a stranger.
    pid_ = -1;
    // A worker ended by a signal, such as SIGTERM it did not handle, has no exit status and
    // reports -1.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.delivered = delivered_;
    outcome.message = lastLine(errorText_);
    return outcome;
}

}  // namespace app
