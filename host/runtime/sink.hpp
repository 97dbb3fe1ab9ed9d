// Where printer output goes. A send either takes all its bytes (status 0) or none (a
// non-zero status), so that a caller may repeat a failed send without duplicating bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace host {

using SendStatus = std::uint16_t;
constexpr SendStatus kSent = 0;
constexpr SendStatus kBusy = 1;    // the device took nothing now; it may take it later
constexpr SendStatus kFailed = 2;  // the device reported an error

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
    // The text of the last failure, for messages.
    virtual std::string lastError() const { return {}; }

  protected:
    virtual SendStatus write(std::span<const std::uint8_t> bytes) = 0;

  private:
    SinkCounters counters_;
};

// Writes to a file descriptor. Once the descriptor has accepted part of a send, the rest is
// waited for and written here, so the send succeeds as a whole.
class FdSink : public Sink {
  public:
    explicit FdSink(int fd) : fd_(fd) {}
    std::string lastError() const override { return lastError_; }

  protected:
    SendStatus write(std::span<const std::uint8_t> bytes) override;

  private:
    static constexpr int kStallLimitSeconds = 60;
    int fd_;
    std::string lastError_;
};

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
