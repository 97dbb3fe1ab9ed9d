// The printer fails: a send refused at every point of the job in turn still gives the clean
// stream byte for byte, and a device that fails for good at every point in turn ends the job
// with the page reached and exactly the pages the device holds whole reported as sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/faults/fault_job.hpp"

namespace {

using fault_test::cleanGraphicsJob;
using fault_test::Faults;
using fault_test::JobResult;
using fault_test::runFaultJob;
using Kind = host::JobOutcome::Kind;

TEST(OutputFaults, ASendRefusedAtEveryPointInTurnChangesNoByte) {
    const JobResult& clean = cleanGraphicsJob();
    ASSERT_EQ(clean.report.outcome.kind, Kind::done) << clean.report.outcome.message;
    ASSERT_EQ(clean.report.outcome.pagesSent, 3);
    ASSERT_GT(clean.attempts, 20u);
    for (std::uint64_t k = 0; k < clean.attempts; ++k) {
        // One to three refusals in a row, within the four tries a send has.
        const std::uint64_t refusals = 1 + k % 3;
        Faults faults;
        faults.send = [&](std::uint64_t attempt) {
            return attempt >= k && attempt < k + refusals ? host::kBusy : host::kSent;
        };
        const JobResult busy = runFaultJob(faults);
        SCOPED_TRACE(testing::Message() << "send " << k << " refused " << refusals << " times");
        ASSERT_EQ(busy.report.outcome.kind, Kind::done) << busy.report.outcome.message;
        EXPECT_EQ(busy.report.outcome.pagesSent, 3);
        EXPECT_EQ(busy.attempts, clean.attempts + refusals);
        ASSERT_EQ(busy.output, clean.output);
    }
}

TEST(OutputFaults, ADeviceFailingForGoodReportsExactlyThePagesItHoldsWhole) {
    const JobResult& clean = cleanGraphicsJob();
    // Where each page's stream ends: after its form feed, the one send of a single 0x0C.
    std::vector<std::size_t> pageEnds;
    std::size_t bytes = 0;
    for (const std::string& send : clean.sent) {
        bytes += send.size();
        if (send == "\x0C") pageEnds.push_back(bytes);
    }
    ASSERT_EQ(pageEnds.size(), 3u);
    ASSERT_EQ(bytes, clean.output.size());

    std::size_t held = 0;
    for (std::uint64_t k = 0; k < clean.attempts; ++k) {
        Faults faults;
        faults.toDevice = true;
        faults.send = [&](std::uint64_t attempt) {
            return attempt >= k ? host::kFailed : host::kSent;
        };
        const JobResult failed = runFaultJob(faults);
        SCOPED_TRACE(testing::Message() << "failing from send " << k);
        const host::JobOutcome& outcome = failed.report.outcome;
        ASSERT_EQ(outcome.kind, Kind::gaveUp) << outcome.message;
        // The device holds the sends before the failure, each whole, and nothing else.
        ASSERT_EQ(failed.output, clean.output.substr(0, held));
        const auto whole = static_cast<int>(std::count_if(
            pageEnds.begin(), pageEnds.end(), [&](std::size_t end) { return end <= held; }));
        EXPECT_EQ(outcome.pagesSent, whole);
        const std::string reached = "gave up on page " + std::to_string(whole + 1) + ", " +
                                    std::to_string(whole) + (whole == 1 ? " page" : " pages") +
                                    " sent completely";
        EXPECT_NE(outcome.message.find(reached), std::string::npos) << outcome.message;
        EXPECT_EQ(outcome.message.find('\n'), std::string::npos);
        EXPECT_TRUE(failed.held.none()) << failed.held.describe();
        EXPECT_TRUE(failed.report.warnings.empty());
        held += clean.sent[k].size();
    }
}

}  // namespace
