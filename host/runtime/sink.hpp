// Where printer output goes. A send either takes all its bytes (status 0) or none (a
// non-zero status), so that a caller may repeat a failed send without duplicating bytes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace host {

using SendStatus = std::uint16_t;
constexpr SendStatus kSent = 0;
constexpr SendStatus kBusy = 1;    // the device took nothing now; it may take it later
constexpr SendStatus kFailed = 2;  // the device failed for good: repeating the send is no use

struct SinkCounters {
    std::uint64_t bytes = 0;
    std::uint64_t sends = 0;
    std::uint64_t failures = 0;
};

class Sink {
  public:
    virtual ~Sink() = default;
    SendStatus send(std::span<const std::uint8_t> bytes);
    const SinkCounters& counters() const { return counters_; }
    // The status of the last send.
    SendStatus lastStatus() const { return lastStatus_; }
    // The text of the last failure, for messages.
    virtual std::string lastError() const { return {}; }

  protected:
    virtual SendStatus write(std::span<const std::uint8_t> bytes) = 0;

  private:
    SinkCounters counters_;
    SendStatus lastStatus_ = kSent;
};

// Writes to a file descriptor, which may be non-blocking. A send the descriptor takes
// nothing of is busy, and may be repeated; once it has taken part of a send, the rest is
// waited for here, up to the stall limit, so that no byte goes out twice. Errors that
// waiting cannot mend (a full disk, a closed reader, a bad descriptor, EIO on a regular
// file) fail the send for good; a closed reader never raises SIGPIPE.
class FdSink : public Sink {
  public:
    explicit FdSink(int fd, std::chrono::milliseconds stallLimit = std::chrono::seconds(60));
    // How long a partly taken send waits for the descriptor to take more.
    void setStallLimit(std::chrono::milliseconds limit) { stallLimit_ = limit; }
    std::string lastError() const override { return lastError_; }

    // The write(2) call, replaceable by tests that need results a descriptor will not give
    // on cue (EINTR, a write that takes no bytes).
    std::function<ssize_t(int fd, const void* bytes, std::size_t length)> writeCall;

  protected:
    SendStatus write(std::span<const std::uint8_t> bytes) override;

  private:
    // Whether errno `error` of a write that took nothing may pass if the send is repeated.
    bool mayPass(int error) const;

    int fd_;
    bool regularFile_;
    std::chrono::milliseconds stallLimit_;
    std::string lastError_;
};

// A duration in seconds for messages: "60", "0.5", "0.025".
std::string secondsText(std::chrono::milliseconds duration);

// Collects every byte in memory; keeps each send apart for tests that count them.
class MemorySink : public Sink {
  public:
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    const std::vector<std::vector<std::uint8_t>>& sends() const { return sends_; }
    void clear() {
        bytes_.clear();
        sends_.clear();
    }
    // Decides, per send (numbered from 0 over all attempts), whether it fails with a status.
    std::function<SendStatus(std::uint64_t attempt, std::span<const std::uint8_t>)> failWhen;

  protected:
    SendStatus write(std::span<const std::uint8_t> bytes) override;

  private:
    std::vector<std::uint8_t> bytes_;
    std::vector<std::vector<std::uint8_t>> sends_;
    std::uint64_t attempts_ = 0;
};

}  // namespace host
