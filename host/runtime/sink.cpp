#include "host/runtime/sink.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

SendStatus Sink::send(std::span<const std::uint8_t> bytes) {
    const SendStatus status = write(bytes);
    if (status == kSent) {
        counters_.bytes += bytes.size();
        ++counters_.sends;
    } else {
        ++counters_.failures;
    }
    return status;
}

SendStatus FdSink::write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    int stalledSeconds = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
            stalledSeconds = 0;
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        const bool busy = written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        if (!busy) lastError_ = written < 0 ? std::strerror(errno) : "device accepted no bytes";
        if (done == 0) return busy ? kBusy : kFailed;
        // Part of the send is out, and a repeat would print it twice: wait for the device
        // to take the rest. A device that takes nothing for a minute has gone; the job
        // gives up then.
        if (++stalledSeconds > kStallLimitSeconds) return kFailed;
        pollfd ready{fd_, POLLOUT, 0};
        ::poll(&ready, 1, 1000);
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

}  // namespace host
