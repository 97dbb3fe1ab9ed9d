// Repeating refused sends: when the job goes on and when it gives up.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "host/job/retry.hpp"
#include "host/runtime/flaky_sink.hpp"
#include "host/runtime/sink.hpp"

namespace {

using std::chrono::milliseconds;

TEST(Retrier, RepeatsWithGrowingPausesUntilTheSendGoesThrough) {
    host::MemorySink sink;
    host::RetryPolicy policy;
    policy.firstPause = milliseconds(1);
    policy.longestPause = milliseconds(4);
    host::Retrier retrier(sink, policy);
    std::vector<long> pauses;
    retrier.pause = [&](milliseconds time) { pauses.push_back(time.count()); };
    int tries = 0;
    std::string why;
    EXPECT_TRUE(retrier.untilSent([&] { return ++tries < 5 ? host::kBusy : host::kSent; }, &why));
    EXPECT_EQ(tries, 5);
    // Tries 1 to 4 are refused, which makes four pauses. Each doubles the one before until
    // longestPause caps it, so the fourth is 4 and not 8.
    EXPECT_EQ(pauses, (std::vector<long>{1, 2, 4, 4}));
}

TEST(Retrier, GivesUpAfterTheRetriesOfOneSendInARow) {
    host::MemorySink sink;
    host::RetryPolicy policy;
    policy.retries = 3;
    host::Retrier retrier(sink, policy);
    retrier.pause = [](milliseconds) {};
    int tries = 0;
    std::string why;
    EXPECT_FALSE(retrier.untilSent([&] { return ++tries, host::kBusy; }, &why));
    // The limit counts tries, the first one included: with retries at 3 the third refusal ends it.
    EXPECT_EQ(tries, 3);
    EXPECT_EQ(why, "printer not ready: the printer refused the data (3 tries in a row)");
}

TEST(Retrier, CountsAgainWhenACallGotSendsThrough) {
    // Each call gets one send through and then fails on the next: that is progress, so the
    // job never gives up although every call fails.
    host::MemorySink sink;
    host::RetryPolicy policy;
    policy.retries = 2;
    host::Retrier retrier(sink, policy);
    retrier.pause = [](milliseconds) {};
    const std::uint8_t byte = 0;
    int calls = 0;
    std::string why;
    EXPECT_TRUE(retrier.untilSent(
        [&] {
            if (++calls == 10) return host::kSent;
            // This goes straight to the sink the retrier was built on. The call itself still
            // answers kBusy, so the progress shows only there; without it, two refusals would end
            // the loop long before call 10.
            sink.send(std::span<const std::uint8_t>(&byte, 1));
            return host::kBusy;
        },
        &why));
    EXPECT_EQ(calls, 10);
}

TEST(Retrier, GivesUpWhenThePrinterTookNothingForTheTimeout) {
    host::MemorySink sink;
    host::RetryPolicy policy;
    // A limit this high leaves the timeout to end the loop, and a timeout of zero needs no real
    // waiting.
    policy.retries = 1000000;
    policy.timeout = milliseconds(0);
    host::Retrier retrier(sink, policy);
    retrier.pause = [](milliseconds) {};
    std::string why;
    EXPECT_FALSE(retrier.untilSent([] { return host::kBusy; }, &why));
    EXPECT_EQ(why, "printer not ready: the printer refused the data (nothing taken for 0 s)");
}

TEST(FlakySink, NeverRefusesMoreThanThreeTimesInARowAndLosesNothing) {
    host::MemorySink inner;
    host::FlakySink flaky(inner, 0.95, 3);
    std::vector<std::uint8_t> expected;
    int inRow = 0;
    for (std::uint8_t value = 0; value < 200;) {
        const std::uint8_t byte = value;
        // The value moves on only once its byte is taken, so a refused byte is offered again. A
        // byte lost or sent twice would make inner.bytes() differ from expected.
        if (flaky.send(std::span<const std::uint8_t>(&byte, 1)) == host::kSent) {
            expected.push_back(value++);
            inRow = 0;
        } else {
            ASSERT_LT(++inRow, 4);
        }
    }
    EXPECT_EQ(inner.bytes(), expected);
    // Three refusals at most before each of 200 bytes allow up to 600.
    EXPECT_GT(flaky.refused(), 200u);
}

}  // namespace
