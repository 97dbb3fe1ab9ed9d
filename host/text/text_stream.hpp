// The text job's printer stream: its own bytes, buffered and sent through the host's
// sendBytes, interleaved in order with the module's text-mode commands (flushLine,
// moveRight); a send the printer refuses is repeated until it goes through or the job
// gives up.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/job/retry.hpp"
#include "host/runtime/driver_calls.hpp"
#include "host/runtime/host.hpp"

namespace host {

class TextStream {
  public:
    TextStream(Host& host, RetryPolicy retry);

    // Each returns false when the printer could not be reached; error() then says why.
    bool write(std::span<const std::uint8_t> bytes);
    bool moveRight(std::uint32_t distance);  // width units; what is buffered goes first
    bool flushLine();                        // prints the line without feeding paper
    bool flush();

    const std::string& error() const { return error_; }
    Retrier& retrier() { return retrier_; }

    static constexpr std::uint16_t kBufferBytes = 512;

  private:
    Host& host_;
    DriverCalls driver_;
    Retrier retrier_;
    Addr buffer_;
    std::uint16_t used_ = 0;
    std::string error_;
};

}  // namespace host
