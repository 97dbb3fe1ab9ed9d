// Repeating a send that the printer refused, with a pause that grows between tries, until
// it goes through or the job gives up.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "host/runtime/sink.hpp"

namespace host {

struct RetryPolicy {
    int retries = 20;                           // failures of one send in a row
    std::chrono::milliseconds timeout{60'000};  // the sink took nothing this long
    std::chrono::milliseconds firstPause{1};
    std::chrono::milliseconds longestPause{1'000};
};

class Retrier {
  public:
    Retrier(const Sink& sink, RetryPolicy policy);

    // Runs `attempt` until it returns 0, pausing between tries while the printer is busy.
    // Returns false when the job must give up: the same send failed `retries` times in a
    // row, the sink took nothing for `timeout`, or the sink failed for good. `why` is then
    // the one line to report ("printer not ready: ...", "cannot write the output: ...").
    bool untilSent(const std::function<std::uint16_t()>& attempt, std::string* why);

    // Replaces the pause between tries (tests pause for no time).
    std::function<void(std::chrono::milliseconds)> pause;

  private:
    const Sink& sink_;
    RetryPolicy policy_;
};

}  // namespace host
