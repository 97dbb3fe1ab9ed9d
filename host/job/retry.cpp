#include "host/job/retry.hpp"

#include <algorithm>
#include <thread>

namespace host {

Retrier::Retrier(const Sink& sink, RetryPolicy policy)
    : pause([](std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }),
      sink_(sink),
      policy_(policy) {}

bool Retrier::untilSent(const std::function<std::uint16_t()>& attempt, std::string* why) {
    using Clock = std::chrono::steady_clock;
    int failuresInRow = 0;
    std::uint64_t sendsBefore = sink_.counters().sends;
    Clock::time_point lastProgress = Clock::now();
    std::chrono::milliseconds wait = policy_.firstPause;
    for (;;) {
        const std::uint64_t failuresBefore = sink_.counters().failures;
        const std::uint16_t status = attempt();
        if (status == 0) return true;
        // A send that failed for good fails the same way when repeated.
        if (sink_.counters().failures != failuresBefore && sink_.lastStatus() == kFailed) {
            *why = "cannot write the output: " +
                   (sink_.lastError().empty() ? "the device failed" : sink_.lastError());
            return false;
        }
        // A call that got some sends through before failing made progress: a different send
        // failed, so its count starts again.
        if (sink_.counters().sends != sendsBefore) {
            failuresInRow = 0;
            wait = policy_.firstPause;
            lastProgress = Clock::now();
            sendsBefore = sink_.counters().sends;
        }
        ++failuresInRow;
        const std::string detail =
            "printer not ready: " +
            (sink_.lastError().empty() ? "the printer refused the data" : sink_.lastError());
        if (failuresInRow >= policy_.retries) {
            *why = detail + " (" + std::to_string(failuresInRow) + " tries in a row)";
            return false;
        }
        const auto waited = Clock::now() - lastProgress;
        if (waited >= policy_.timeout) {
            *why = detail + " (nothing taken for " + secondsText(policy_.timeout) + " s)";
            return false;
        }
        // The last pause ends when the timeout does, so that the job gives up on time.
        pause(
            std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(policy_.timeout - waited)));
        wait = std::min(wait * 2, policy_.longestPause);
    }
}

}  // namespace host
