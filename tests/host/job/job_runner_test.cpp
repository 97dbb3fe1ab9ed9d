// The job runner end to end: the real module from its shared library, a real output file;
// the stream is the page job's, a failed job leaves the output alone, and every failure
// comes back as a value of the right kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/draw/draw_page.hpp"
#include "host/draw/draw_script.hpp"
#include "host/job/job_runner.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/module_host.hpp"

namespace {

using testing_support::readFile;
using testing_support::scratchDirectory;
using testing_support::writeFile;
using Kind = host::JobOutcome::Kind;

// Both page-printing tests draw this one script, through the runner and through a page job alone,
// so their streams can be compared byte for byte.
const char* const kScript =
    "page 300 60\n"
    "rect 0 0 300 3 1\n"
    "line 0 59 299 0 1\n"
    "pattern p 8 2 AA 55\n"
    "fill 20 10 200 40 1 p\n";

// Parses kScript against the width, pins and height of the given profile, so it needs the profile
// that the job itself prints with. A parse error is recorded with EXPECT, since ASSERT cannot be
// used in a function that returns a value; the empty script then returned keeps the caller from
// dereferencing an empty result.
host::DrawScript parse(const host::Profile& profile) {
    std::string error;
    auto script = host::parseDrawScript("t.draw", kScript,
                                        {profile.width, profile.pins, profile.height}, &error);
    EXPECT_TRUE(script) << error;
    return script ? *script : host::DrawScript{};
}

// Options for a job whose one output is the file at `path`. The variant 1 and the missing form
// feed must match the arguments given to pageJobStream, or the streams compared would differ. An
// empty path names no file, which the set-up failures below build on.
host::JobRunnerOptions toFile(const std::string& path) {
    host::JobRunnerOptions options;
    options.output = path;
    options.modulePath = PINPRINT_MODULE_PATH;
    options.variant = 1;
    options.formFeed = false;
    return options;
}

// The stream of two pages printed by the page job straight into memory.
std::string pageJobStream(host::Profile profile, std::uint16_t variant, bool formFeed) {
    // The expected bytes come from a module host of their own, whose sink gathers them in memory.
    // No JobRunner takes part, so a match shows that the runner neither adds nor loses a byte.
    testing_support::ModuleHost mh(testing_support::Load::fromLibrary);
    const host::DrawScript script = parse(profile);
    host::DrawPage page(mh.host, script, profile.pins);
    // The same page object stands in the list twice, so it has to draw itself from the start again
    // for the second print.
    host::PageSource* pages[] = {&page, &page};
    host::PageJob job(mh.host, profile, {variant, formFeed, {}, {}});
    EXPECT_EQ(job.print(pages).kind, Kind::done);
    return std::string(mh.sink.bytes().begin(), mh.sink.bytes().end());
}

TEST(JobRunner, PrintsPagesToAFileAsThePageJobDoes) {
    const std::string path = scratchDirectory("runner-pages") + "/out.prn";
    host::Profile profile;
    {
        // The runner lives only in this block: the file is read back after it has been destroyed.
        host::JobRunner runner(toFile(path));
        host::JobReport report;
        // Set-up comes before the run here because the page needs the runner's profile and host
        // when it is built. The callable form gets both from its context instead.
        ASSERT_TRUE(runner.prepare(&report)) << report.outcome.message;
        profile = runner.profile();
        const host::DrawScript script = parse(profile);
        host::DrawPage page(runner.host(), script, profile.pins);
        host::PageSource* pages[] = {&page, &page};
        report = runner.run(pages);
        ASSERT_EQ(report.outcome.kind, Kind::done) << report.outcome.message;
        EXPECT_EQ(report.outcome.pagesSent, 2);
        EXPECT_TRUE(report.warnings.empty());
    }
    const std::string expected = pageJobStream(profile, 1, false);
    // Without this check two empty streams would compare equal and the test would pass with
    // nothing printed.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(readFile(path), expected);
}

TEST(JobRunner, StreamsPagesOneAtATimeThroughACallable) {
    const std::string path = scratchDirectory("runner-callable") + "/out.prn";
    host::Profile profile;
    {
        host::JobRunner runner(toFile(path));
        const host::JobReport report = runner.run([&](host::JobContext& context) {
            // Copied out because the expected stream is made after the runner and its context are
            // gone.
            profile = context.profile;
            const host::DrawScript script = parse(context.profile);
            host::DrawPage page(context.host, script, context.profile.pins);
            host::PageJob job(context.host, context.profile, context.pageJobOptions());
            host::JobOutcome outcome;
            // A fresh outcome is of kind done, so the loop starts; a failed page ends it and its
            // outcome is the one returned. Each print call gets a single page, yet the report must
            // say 2 pages sent, so the count runs on across the calls of one page job.
            for (int copy = 0; copy < 2 && outcome.kind == Kind::done; ++copy) {
                outcome = job.print(page);
            }
            context.warnings.push_back("first");
            context.warnings.push_back("second");
            return outcome;
        });
        ASSERT_EQ(report.outcome.kind, Kind::done) << report.outcome.message;
        EXPECT_EQ(report.outcome.pagesSent, 2);
        EXPECT_EQ(report.warnings, (std::vector<std::string>{"first", "second"}));
    }
    EXPECT_EQ(readFile(path), pageJobStream(profile, 1, false));
}

TEST(JobRunner, AFailedJobLeavesTheOutputFileAsItWas) {
    const std::string path = scratchDirectory("runner-failed") + "/out.prn";
    // Earlier content makes any touch visible: a file emptied, replaced or removed would no longer
    // read "precious".
    writeFile(path, "precious");
    host::JobRunner runner(toFile(path));
    const host::JobReport report = runner.run([](host::JobContext& context) {
        context.warnings.push_back("seen before the failure");
        EXPECT_NE(context.host.sink(), nullptr);
        return host::JobOutcome{Kind::badInput, "the input broke", 0};
    });
    EXPECT_EQ(report.outcome.kind, Kind::badInput);
    EXPECT_EQ(report.outcome.message, "the input broke");
    EXPECT_EQ(report.warnings, std::vector<std::string>{"seen before the failure"});
    // Unlike in the printing tests, the runner is still alive here, so the file must be intact as
    // soon as run returns.
    EXPECT_EQ(readFile(path), "precious");
}

TEST(JobRunner, WarnsOfMemoryAJobStillHoldsAtItsEnd) {
    const std::string path = scratchDirectory("runner-leak") + "/out.prn";
    host::JobRunner runner(toFile(path));
    const host::JobReport report = runner.run([](host::JobContext& context) {
        // None of the three blocks is freed. The first two are counted together, 100 + 20 = 120
        // bytes in 2 blocks, and the far one apart, 64 bytes in 1 block. The job still ends as
        // done: held memory is worth a warning, not a failure.
        context.host.allocMem(hostif::kAllocFlags, 100, 0);
        context.host.allocMem(hostif::kAllocFlags, 20, 0);
        context.host.allocFar(64);
        return host::JobOutcome{};
    });
    EXPECT_EQ(report.outcome.kind, Kind::done);
    EXPECT_EQ(report.warnings,
              std::vector<std::string>{"the job ended holding 2 blocks (120 bytes) and 1 far "
                                       "block (64 bytes) of host memory"});
}

TEST(JobRunner, ReportsEachSetUpFailureAsAValue) {
    const std::string folder = scratchDirectory("runner-set-up");
    struct Case {
        const char* what;
        host::JobRunnerOptions options;
        Kind kind;
        std::string messageHas;
    };
    // Each case starts from options that name an output file, or from an empty path, and spoils
    // one thing, so the message can be tied to its cause.
    host::JobRunnerOptions noOutput = toFile("");
    host::JobRunnerOptions twoOutputs = toFile(folder + "/a.prn");
    twoOutputs.device = folder + "/b";
    host::JobRunnerOptions badProfile = toFile(folder + "/a.prn");
    badProfile.profile = "no-such-printer";
    host::JobRunnerOptions badModule = toFile(folder + "/a.prn");
    badModule.modulePath = folder + "/missing.so";
    host::JobRunnerOptions badFile = toFile(folder + "/no/such/folder/a.prn");
    // The output path stays empty so that the device is the only output; with both set, the case
    // would fail as "two outputs" does.
    host::JobRunnerOptions badDevice = toFile("");
    badDevice.device = folder + "/no-such-device";
    const Case cases[] = {
        {"no output", noOutput, Kind::badInput, "name one output"},
        {"two outputs", twoOutputs, Kind::badInput, "name one output"},
        {"unknown profile", badProfile, Kind::badInput, "no-such-printer"},
        {"missing module", badModule, Kind::badInput, "missing.so"},
        {"output in a missing folder", badFile, Kind::badInput, "cannot create the output"},
        {"device that is not there", badDevice, Kind::gaveUp, "cannot open the printer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // prepare is not called, so run has to do the set-up itself and report its failure.
        host::JobRunner runner(c.options);
        bool ran = false;
        const host::JobReport report = runner.run([&](host::JobContext&) {
            ran = true;
            return host::JobOutcome{};
        });
        // A failed set-up must end the run before the callable is reached.
        EXPECT_FALSE(ran);
        EXPECT_EQ(report.outcome.kind, c.kind);
        EXPECT_NE(report.outcome.message.find(c.messageHas), std::string::npos)
            << report.outcome.message;
    }
}

TEST(JobRunner, RunsOneJob) {
    const std::string path = scratchDirectory("runner-once") + "/out.prn";
    host::JobRunner runner(toFile(path));
    auto nothing = [](host::JobContext&) { return host::JobOutcome{}; };
    EXPECT_EQ(runner.run(nothing).outcome.kind, Kind::done);
    // The first job succeeded and the callable is the same, so the refusal comes from the runner
    // having been used already.
    EXPECT_EQ(runner.run(nothing).outcome.kind, Kind::badInput);
}

}  // namespace
