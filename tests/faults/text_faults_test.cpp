// The text job under the same faults: a send refused at every point in turn changes no byte,
// a device failing for good at every point ends the job naming the input line it reached
// with exactly the sends before it on the device, and a refused allocation ends the job in
// one line; nothing stays held.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/faults/fault_job.hpp"

namespace {

using fault_test::Faults;
using fault_test::JobResult;
using fault_test::runFaultJob;
using Kind = host::JobOutcome::Kind;

// Without text set, runFaultJob prints the graphics pages, which cannot be held against
// cleanText(), so each test here starts from this and adds its own fault.
Faults textJob() {
    Faults faults;
    faults.text = true;
    return faults;
}

// The static local runs the job on the first call and hands the same result to later ones,
// whichever test comes first.
const JobResult& cleanText() {
    static const JobResult clean = runFaultJob(textJob());
    return clean;
}

TEST(TextFaults, ASendRefusedAtEveryPointInTurnChangesNoByte) {
    const JobResult& clean = cleanText();
    ASSERT_EQ(clean.report.outcome.kind, Kind::done) << clean.report.outcome.message;
    ASSERT_GT(clean.attempts, 2u);
    for (std::uint64_t k = 0; k < clean.attempts; ++k) {
        // The count goes round with k: for k = 4 it is 2, so attempts 4 and 5 come back busy and
        // attempt 6 goes out. More than three would use up the tries a send has.
        const std::uint64_t refusals = 1 + k % 3;
        Faults faults = textJob();
        faults.send = [&](std::uint64_t attempt) {
            return attempt >= k && attempt < k + refusals ? host::kBusy : host::kSent;
        };
        const JobResult busy = runFaultJob(faults);
        SCOPED_TRACE(testing::Message() << "send " << k << " refused " << refusals << " times");
        ASSERT_EQ(busy.report.outcome.kind, Kind::done) << busy.report.outcome.message;
        ASSERT_EQ(busy.output, clean.output);
        // Held against the clean run's warnings rather than an empty list, since the text's
        // overlong word and unprintable character may warn without any fault.
        EXPECT_EQ(busy.report.warnings, clean.report.warnings);
    }
}

TEST(TextFaults, ADeviceFailingForGoodNamesTheLineReached) {
    const JobResult& clean = cleanText();
    const std::regex message(
        "cannot write the output: scripted failure; gave up at letter.txt:([0-9]+)");
    // Bytes of the clean sends before send k, added to only after the checks: with sends of 10 and
    // 30 bytes, k = 2 expects 40. Indexing clean.sent by attempt works because the clean run has
    // no send refused.
    std::size_t held = 0;
    int lastLine = 1;
    for (std::uint64_t k = 0; k < clean.attempts; ++k) {
        Faults faults = textJob();
        faults.toDevice = true;
        faults.send = [&](std::uint64_t attempt) {
            return attempt >= k ? host::kFailed : host::kSent;
        };
        const JobResult failed = runFaultJob(faults);
        SCOPED_TRACE(testing::Message() << "failing from send " << k);
        ASSERT_EQ(failed.report.outcome.kind, Kind::gaveUp);
        std::smatch line;
        ASSERT_TRUE(std::regex_match(failed.report.outcome.message, line, message))
            << failed.report.outcome.message;
        // Equal is allowed, as several sends can fall within one input line.
        EXPECT_GE(std::stoi(line[1]), lastLine) << "the line reached never goes back";
        lastLine = std::stoi(line[1]);
        ASSERT_EQ(failed.output, clean.output.substr(0, held));
        EXPECT_TRUE(failed.held.none()) << failed.held.describe();
        held += clean.sent[k].size();
    }
    EXPECT_GT(lastLine, 1);
}

TEST(TextFaults, ARefusedAllocationEndsTheJobInOneLine) {
    const JobResult& clean = cleanText();
    ASSERT_GE(clean.allocations, 1) << "the width table's block";
    for (int k = 0; k < clean.allocations; ++k) {
        Faults faults = textJob();
        // Only call k is refused, yet the job must end even though later calls would succeed.
        faults.allocation = [&](int call) { return call == k; };
        const JobResult refused = runFaultJob(faults);
        EXPECT_EQ(refused.report.outcome.kind, Kind::badInput);
        EXPECT_EQ(refused.report.outcome.message,
                  "the memory budget does not hold the width table");
        EXPECT_TRUE(refused.output.empty());
        EXPECT_TRUE(refused.held.none()) << refused.held.describe();
    }
}

}  // namespace
