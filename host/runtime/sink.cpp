#include "host/runtime/sink.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// Keeps SIGPIPE from this thread while it writes, so that a reader that closed its end
// shows as EPIPE instead of ending the process. A SIGPIPE the write raises is taken back
// before the old signal mask returns.
class SigpipeHeld {
  public:
    SigpipeHeld() {
        sigemptyset(&pipeSignal_);
        sigaddset(&pipeSignal_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        pendingBefore_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSignal_, &oldMask_);
    }
    ~SigpipeHeld() {
        if (raised_ && !pendingBefore_) {
            const timespec now{0, 0};
            while (sigtimedwait(&pipeSignal_, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;
    void raised() { raised_ = true; }

  private:
    sigset_t pipeSignal_;
    sigset_t oldMask_;
    bool pendingBefore_ = false;
    bool raised_ = false;
};

// Waits until the descriptor may take more, the deadline passes or a signal comes. A
// descriptor that reports an error instead is given a short pause, so that the loop
// around this does not spin.
void waitForRoom(int fd, Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    const int timeout = static_cast<int>(std::clamp<long long>(left, 0, 1000));
    pollfd ready{fd, POLLOUT, 0};
    if (::poll(&ready, 1, timeout) > 0 && (ready.revents & POLLOUT) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeout, 50)));
    }
}

}  // namespace

SendStatus Sink::send(std::span<const std::uint8_t> bytes) {
    const SendStatus status = write(bytes);
    lastStatus_ = status;
    if (status == kSent) {
        counters_.bytes += bytes.size();
        ++counters_.sends;
    } else {
        ++counters_.failures;
    }
    return status;
}

FdSink::FdSink(int fd, std::chrono::milliseconds stallLimit)
    : writeCall(::write), fd_(fd), regularFile_(false), stallLimit_(stallLimit) {
    struct stat status;
    regularFile_ = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

bool FdSink::mayPass(int error) const {
    // A printer that is off line or out of paper may answer EIO for a while; a file cannot.
    return error == EAGAIN || error == EWOULDBLOCK || (error == EIO && !regularFile_);
}

SendStatus FdSink::write(std::span<const std::uint8_t> bytes) {
    SigpipeHeld sigpipe;
    std::size_t done = 0;
    Clock::time_point lastProgress = Clock::now();
    while (done < bytes.size()) {
        const ssize_t written = writeCall(fd_, bytes.data() + done, bytes.size() - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
            lastProgress = Clock::now();
            continue;
        }
        const int error = written < 0 ? errno : EAGAIN;  // no bytes taken: nothing for now
        if (error == EINTR) continue;
        if (error == EPIPE) {
            sigpipe.raised();
            lastError_ = "the reader closed it";
            return kFailed;
        }
        if (!mayPass(error)) {
            lastError_ = std::strerror(error);
            return kFailed;
        }
        // Nothing taken yet: the caller may repeat the whole send later.
        if (done == 0) {
            lastError_ = error == EIO ? std::strerror(error) : "";
            return kBusy;
        }
        // Part of the send is out, and a repeat would print it twice: wait for the device
        // to take the rest, as long as the job waits for a busy printer.
        if (Clock::now() - lastProgress >= stallLimit_) {
            lastError_ = "the printer took part of the data and then nothing for " +
                         secondsText(stallLimit_) + " s";
            return kFailed;
        }
        waitForRoom(fd_, lastProgress + stallLimit_);
    }
    return kSent;
}

SendStatus MemorySink::write(std::span<const std::uint8_t> bytes) {
    const std::uint64_t attempt = attempts_++;
    if (failWhen) {
        if (const SendStatus status = failWhen(attempt, bytes); status != kSent) return status;
    }
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    sends_.emplace_back(bytes.begin(), bytes.end());
    return kSent;
}

std::string secondsText(std::chrono::milliseconds duration) {
    const long long ms = duration.count();
    if (ms % 1000 == 0) return std::to_string(ms / 1000);
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", ms / 1000, ms % 1000);
    std::string result = text;
    while (result.back() == '0') result.pop_back();
    return result;
}

}  // namespace host
