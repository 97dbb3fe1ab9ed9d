// The page job end to end: the real module from its shared library, a bundled profile, a
// draw script; the stream must not depend on memory or on a busy printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

#include "host/draw/draw_page.hpp"
#include "host/draw/draw_script.hpp"
#include "host/job/page_job.hpp"
#include "host/profile/profile.hpp"
#include "host/runtime/flaky_sink.hpp"
#include "interface/host_interface.hpp"
#include "tests/support/module_host.hpp"

namespace {

using testing_support::Load;
using testing_support::ModuleHost;
using Bytes = std::vector<std::uint8_t>;

const char* const kScript =
    "page 400 100\n"
    "rect 0 0 400 3 1\n"
    "rect 10 10 50 80 3\n"
    "hspan 5 50 390 1\n"
    "vline 200 0 100 1\n"
    "line 0 99 399 0 1\n"
    "line 0 0 399 99 1\n"
    "pattern p 10 3 C0 40 21 80 0C 00\n"
    "fill 100 20 250 70 1 p 1 7\n"
    "rect 150 40 20 20 0\n";

host::Profile bundled(const std::string& stem) {
    host::ProfileError error;
    auto profile = host::loadProfile(host::resolveProfilePath(stem), &error);
    EXPECT_TRUE(profile) << error.message;
    return profile ? *profile : host::Profile{};
}

struct PrintResult {
    host::JobOutcome outcome;
    Bytes bytes;
    std::size_t blocksLeft;
};

PrintResult printScript(const host::Profile& profile, const std::string& text, std::uint32_t budget,
                        double failureRate = 0, host::RetryPolicy retry = {}) {
    ModuleHost mh(Load::fromLibrary, host::HostOptions{budget});
    host::FlakySink flaky(mh.sink, failureRate, 7);
    if (failureRate > 0) mh.host.setSink(&flaky);
    std::string error;
    const auto script = host::parseDrawScript(
        "t.draw", text, {profile.width, profile.pins, profile.height}, &error);
    EXPECT_TRUE(script) << error;
    host::DrawPage page(mh.host, *script, profile.pins);
    host::PageJobOptions options;
    options.retry = retry;
    host::PageJob job(mh.host, profile, options);
    job.retrier().pause = [](std::chrono::milliseconds) {};
    host::PageSource* pages[] = {&page, &page};
    PrintResult result{job.print(pages), mh.sink.bytes(), 0};
    result.blocksLeft = mh.host.memory().blocksHeld();
    return result;
}

TEST(PageJob, StreamDoesNotDependOnTheMemoryBudget) {
    const host::Profile profile = bundled("lq-180");
    const PrintResult roomy = printScript(profile, kScript, 1u << 24);
    ASSERT_EQ(roomy.outcome.kind, host::JobOutcome::Kind::done) << roomy.outcome.message;
    EXPECT_EQ(roomy.outcome.pagesSent, 2);
    EXPECT_EQ(roomy.blocksLeft, 0u);
    ASSERT_FALSE(roomy.bytes.empty());
    EXPECT_EQ(roomy.bytes.back(), 0x0C) << "a form feed ends the page";
    // The device record and the column buffer (sized for the profile's full width) come
    // first; what is left holds one, two or three passes per strip.
    const std::uint32_t fixed = hostif::device::minimumBytes + profile.rowBytes() * profile.pins;
    const std::uint32_t pass = (400 + 7) / 8 * 24;
    for (std::uint32_t budget : {fixed + pass, fixed + pass * 2 + 1, fixed + pass * 3 + 100}) {
        const PrintResult tight = printScript(profile, kScript, budget);
        ASSERT_EQ(tight.outcome.kind, host::JobOutcome::Kind::done)
            << "budget " << budget << ": " << tight.outcome.message;
        EXPECT_EQ(tight.bytes, roomy.bytes) << "budget " << budget;
    }
}

TEST(PageJob, StreamSurvivesABusyPrinter) {
    const host::Profile profile = bundled("lq-180");
    const PrintResult calm = printScript(profile, kScript, 1u << 24);
    for (double rate : {0.1, 0.5, 0.9}) {
        const PrintResult busy = printScript(profile, kScript, 1u << 24, rate);
        ASSERT_EQ(busy.outcome.kind, host::JobOutcome::Kind::done) << busy.outcome.message;
        EXPECT_EQ(busy.bytes, calm.bytes) << "failure rate " << rate;
    }
}

TEST(PageJob, GivesUpNamingThePageReached) {
    const host::Profile profile = bundled("lq-180");
    ModuleHost mh(Load::fromLibrary);
    bool stopped = false;
    // The printer takes the first page, form feed included, and then takes nothing more.
    mh.sink.failWhen = [&](std::uint64_t, std::span<const std::uint8_t> bytes) {
        if (stopped) return host::kBusy;
        if (bytes.size() == 1 && bytes[0] == 0x0C) stopped = true;
        return host::kSent;
    };
    std::string error;
    const auto script = host::parseDrawScript(
        "t.draw", kScript, {profile.width, profile.pins, profile.height}, &error);
    ASSERT_TRUE(script);
    host::DrawPage page(mh.host, *script, profile.pins);
    host::PageJobOptions options;
    options.retry.retries = 5;
    host::PageJob job(mh.host, profile, options);
    int pauses = 0;
    job.retrier().pause = [&](std::chrono::milliseconds) { ++pauses; };
    host::PageSource* pages[] = {&page, &page, &page};
    const host::JobOutcome outcome = job.print(pages);
    EXPECT_EQ(outcome.kind, host::JobOutcome::Kind::gaveUp);
    EXPECT_EQ(pauses, 4);
    EXPECT_NE(outcome.message.find("gave up on page 2, 1 page sent completely"), std::string::npos)
        << outcome.message;
    EXPECT_EQ(mh.host.memory().blocksHeld(), 0u) << "the job releases everything on giving up";
}

// A stop ends the page after the pass in progress: what went out is the start of the whole
// page's stream, cut after an advance, then the trailer ESC U 0 and the form feed.
TEST(PageJob, StopEndsThePageAfterThePassInProgressWithTrailerAndFormFeed) {
    const host::Profile profile = bundled("lq-180");
    const std::string tall = "page 400 240\nrect 0 0 400 240 1\n";  // ten passes, all inked
    std::string error;
    const auto script = host::parseDrawScript(
        "t.draw", tall, {profile.width, profile.pins, profile.height}, &error);
    ASSERT_TRUE(script) << error;
    // A budget of three passes a strip, so that the page has four strips.
    const std::uint32_t budget =
        hostif::device::minimumBytes + profile.rowBytes() * profile.pins + 3 * (50 * 24) + 64;
    auto print = [&](std::function<bool(const host::MemorySink&)> stopWhen) {
        ModuleHost mh(Load::fromLibrary, host::HostOptions{budget});
        host::DrawPage page(mh.host, *script, profile.pins);
        host::PageJobOptions options;
        if (stopWhen) options.stopRequested = [&] { return stopWhen(mh.sink); };
        host::PageJob job(mh.host, profile, options);
        job.retrier().pause = [](std::chrono::milliseconds) {};
        host::PageSource* pages[] = {&page, &page};
        const host::JobOutcome outcome = job.print(pages);
        EXPECT_EQ(outcome.kind, host::JobOutcome::Kind::done) << outcome.message;
        EXPECT_EQ(mh.host.memory().blocksHeld(), 0u);
        return std::make_pair(outcome, mh.sink.bytes());
    };
    const auto [whole, wholeBytes] = print(nullptr);
    ASSERT_FALSE(whole.stopped);
    const Bytes onePage(wholeBytes.begin(), wholeBytes.begin() + wholeBytes.size() / 2);
    const Bytes advance = {0x0D, 0x1B, 0x4A, 0x18};
    const Bytes ending = {0x1B, 0x55, 0x00, 0x0C};
    auto advances = [&](const Bytes& bytes, std::size_t end) {
        int count = 0;
        for (std::size_t i = 0; i + 4 <= end; ++i) {
            count += std::equal(advance.begin(), advance.end(), bytes.begin() + i);
        }
        return count;
    };
    struct Case {
        std::size_t stopAfterSends;  // the stop comes once the printer took this many sends
        int passes;  // passes printed (the pass in progress is finished); -1: page not begun
    };
    // Send 0 is the setup; pass p sends its header, columns and advance as sends 3p - 2 to
    // 3p (pass 10 its trailer too). Strips hold passes 1-3, 4-6, 7-9 and 10; a stop seen
    // between strips prints no more passes, and the last strip is always printed whole.
    for (const Case c :
         {Case{0, -1}, Case{1, 0}, Case{2, 1}, Case{4, 2}, Case{9, 3}, Case{26, 9}, Case{29, 10}}) {
        SCOPED_TRACE(c.stopAfterSends);
        const auto [outcome, bytes] = print(
            [&](const host::MemorySink& sink) { return sink.sends().size() >= c.stopAfterSends; });
        if (c.passes == -1) {
            EXPECT_TRUE(bytes.empty());
        } else if (c.passes == 10) {
            EXPECT_EQ(bytes, onePage);
        } else {
            EXPECT_TRUE(outcome.stopped);
            ASSERT_GE(bytes.size(), ending.size());
            const std::size_t cut = bytes.size() - ending.size();
            EXPECT_TRUE(std::equal(ending.begin(), ending.end(), bytes.begin() + cut));
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + cut, onePage.begin()));
            EXPECT_EQ(advances(bytes, cut), c.passes);
            if (c.passes > 0) {
                EXPECT_TRUE(std::equal(advance.begin(), advance.end(), bytes.begin() + cut - 4));
            }
        }
        EXPECT_EQ(outcome.pagesSent, c.passes == 10 ? 1 : 0) << "no page after a stop";
    }
}

}  // namespace
