// Memory runs out: an allocation refused at every call of the job in turn, once or from then
// on, ends the job with its one-line message and leaks nothing, or prints the clean stream;
// and every memory budget from the smallest that prints the job upwards gives that stream.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "tests/faults/fault_job.hpp"

namespace {

using fault_test::cleanGraphicsJob;
using fault_test::Faults;
using fault_test::JobResult;
using fault_test::runFaultJob;
using Kind = host::JobOutcome::Kind;

TEST(MemoryFaults, AnAllocationRefusedAtEveryCallInTurnLeaksNothing) {
    const JobResult& clean = cleanGraphicsJob();
    ASSERT_EQ(clean.report.outcome.kind, Kind::done) << clean.report.outcome.message;
    // Per page: the device record, the font data (allocFar), the column buffer and a strip
    // buffer per plane.
    ASSERT_GE(clean.allocations, 3 * 7);
    // What each refusal may end the job with: the device record, openDevice's "no memory"
    // for the font data, or allocBands' 0 for the buffers.
    const std::regex message(
        "page [123]: (the memory budget does not hold the device record|no memory for the font "
        "data|the memory budget of 16777216 bytes does not hold one pass of every plane)");
    std::set<std::string> endings;
    for (const bool forGood : {false, true}) {
        for (int k = 0; k < clean.allocations; ++k) {
            Faults faults;
            faults.allocation = [&](int call) { return forGood ? call >= k : call == k; };
            const JobResult refused = runFaultJob(faults);
            SCOPED_TRACE(testing::Message() << "allocation " << k << (forGood ? " on" : " once"));
            const host::JobOutcome& outcome = refused.report.outcome;
            EXPECT_TRUE(refused.held.none()) << "left held: " << refused.held.describe();
            EXPECT_TRUE(refused.report.warnings.empty());
            if (outcome.kind == Kind::done) {
                // A strip buffer refused once is taken again for a strip of fewer passes.
                EXPECT_FALSE(forGood);
                EXPECT_EQ(refused.output, clean.output);
                continue;
            }
            EXPECT_EQ(outcome.kind, Kind::badInput);
            EXPECT_TRUE(std::regex_match(outcome.message, message)) << outcome.message;
            EXPECT_TRUE(refused.output.empty()) << "a failed job puts no output file in place";
            endings.insert(outcome.message.substr(outcome.message.find(':')));
        }
    }
    EXPECT_EQ(endings.size(), 3u) << "each of the three refusals is met";
}

TEST(MemoryFaults, EveryBudgetFromTheSmallestThatPrintsGivesTheSameStream) {
    const JobResult& clean = cleanGraphicsJob();
    auto printWith = [](std::uint32_t budget) {
        Faults faults;
        faults.memory = budget;
        return runFaultJob(faults);
    };
    // The smallest budget that prints the job, found by halving.
    std::uint32_t fails = 0, prints = 1u << 20;
    while (prints - fails > 1) {
        const std::uint32_t middle = fails + (prints - fails) / 2;
        (printWith(middle).report.outcome.kind == Kind::done ? prints : fails) = middle;
    }
    const JobResult below = printWith(fails);
    EXPECT_EQ(below.report.outcome.kind, Kind::badInput);
    EXPECT_EQ(below.report.outcome.message, "page 1: the memory budget of " +
                                                std::to_string(fails) +
                                                " bytes does not hold one pass of every plane");
    EXPECT_TRUE(below.held.none()) << below.held.describe();

    // A strip of the widest page takes 25 bytes x 24 rows x 4 planes a pass: the sweep runs
    // over strips of one to four passes, every byte near each step.
    const std::uint32_t strip = 25 * 24 * 4;
    std::vector<std::uint32_t> budgets;
    for (std::uint32_t step = 0; step <= 4; ++step) {
        for (std::uint32_t near = 0; near < 8; ++near)
            budgets.push_back(prints + step * strip + near);
        for (std::uint32_t within = 8; within < strip; within += 97) {
            budgets.push_back(prints + step * strip + within);
        }
    }
    budgets.push_back(host::kDefaultMemoryBudget);
    for (const std::uint32_t budget : budgets) {
        const JobResult job = printWith(budget);
        ASSERT_EQ(job.report.outcome.kind, Kind::done)
            << "budget " << budget << ": " << job.report.outcome.message;
        ASSERT_EQ(job.output, clean.output) << "budget " << budget;
        EXPECT_TRUE(job.held.none()) << job.held.describe();
    }
}

}  // namespace
