/*
 * Runs one complete print job, either three drawn pages or a two-page letter, under the given
 * faults and gathers what came of it. The runner is prepared and the pages are built before the
 * allocation hooks go in, so allocation numbers count from there. During the run a scripted sink
 * stands before the real output and decides about sends. Report, counts, sent bytes, memory still
 * held and the output file all end up in one result, and a graphics run with default faults is
 * kept for comparison.
 */
#include "tests/faults/fault_job.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "host/draw/draw_page.hpp"
#include "host/draw/draw_script.hpp"
#include "host/text/text_job.hpp"
#include "tests/support/cli_runner.hpp"

namespace fault_test {

// Every plane inked, patterns, lines across strips, and pages of two, one and one pass.
const std::vector<std::string> kPageScripts = {
    "page 200 48\nrect 0 0 200 3 1\nline 0 47 199 0 2\nrect 20 10 40 30 12\n",
    "page 200 24\npattern p 8 2 AA 55\nfill 10 5 150 15 6 p\nvline 100 0 24 8\n",
    "page 120 20\nhspan 0 12 120 15\nrect 30 0 10 20 4\n",
};

const std::string kText =
    "Dear reader,\n\nthis letter is justified to the margin, every word measured by the "
    "driver, with a word too long for any line: "
    "Pneumonoultramicroscopicsilicovolcanoconiosispneumonoultramicroscopic.\n"
    "\fThe second page has a character no set holds: \u2603.\n";

JobResult runFaultJob(const Faults& faults) {
    const std::string folder = testing_support::scratchDirectory("fault-job");
    const std::string path = folder + (faults.toDevice ? "/printer" : "/out.prn");
    host::JobRunnerOptions options;
    options.profile = faults.text ? "lq-180" : "lq-180-colour";
    options.modulePath = PINPRINT_MODULE_PATH;
    options.memory = faults.memory;
    // Four tries of each send, with no pause between them.
    options.retry = {4, std::chrono::milliseconds(60'000), std::chrono::milliseconds(0),
                     std::chrono::milliseconds(0)};
    if (faults.toDevice) {
        // An ordinary empty file plays the device, so the output is read back the same way in both
        // cases.
        testing_support::writeFile(path, "");
        options.device = path;
    } else {
        options.output = path;
    }

    JobResult result;
    host::JobRunner runner(options);
    // A failed preparation returns early with little more than the report filled in, and marks the
    // calling test as failed.
    if (!runner.prepare(&result.report)) {
        ADD_FAILURE() << result.report.outcome.message;
        return result;
    }
    const host::Profile& profile = runner.profile();
    std::vector<host::DrawScript> scripts;
    for (const std::string& text : kPageScripts) {
        std::string error;
        auto script = host::parseDrawScript("page.draw", text,
                                            {profile.width, profile.pins, profile.height}, &error);
        EXPECT_TRUE(script) << error;
        scripts.push_back(*script);
    }
    std::vector<std::unique_ptr<host::DrawPage>> pages;
    std::vector<host::PageSource*> sources;
    // scripts no longer grows from here on, so its elements stay where they are while pages are
    // built from them. pages owns the objects and sources only points to them, so pages must
    // outlive the run.
    for (const host::DrawScript& script : scripts) {
        pages.push_back(std::make_unique<host::DrawPage>(runner.host(), script, profile.pins));
        sources.push_back(pages.back().get());
    }

    host::HostFaults& hostFaults = runner.host().faults();
    // Both kinds of allocation share one counter, and the predicate receives the number of earlier
    // calls: one that is true for 2 refuses the third request, whichever kind it is. Calls are
    // counted even without a predicate, so a clean run shows how many there are to fail.
    auto allocation = [&] {
        const int call = result.allocations++;
        return faults.allocation && faults.allocation(call);
    };
    hostFaults.allocMemFails = [&](std::uint16_t) { return allocation(); };
    hostFaults.allocFarFails = [&](std::uint32_t) { return allocation(); };

    // The job the command runs for its pages, with the scripted sink before the output.
    result.report = runner.run([&](host::JobContext& context) {
        host::Sink* output = context.host.sink();
        ScriptedSink scripted(*output, faults.send);
        context.host.setSink(&scripted);
        host::JobOutcome outcome;
        if (faults.text) {
            host::TextJobOptions textOptions;
            textOptions.inputName = "letter.txt";
            textOptions.justify = true;
            textOptions.retry = context.options.retry;
            outcome = host::printText(context.host, context.profile, kText, textOptions,
                                      &context.warnings);
        } else {
            host::PageJob job(context.host, context.profile, context.pageJobOptions());
            outcome = job.print(sources);
        }
        // The scripted sink lives only inside this lambda, so the host must get its own sink back
        // before returning or it would keep a dangling pointer.
        context.host.setSink(output);
        result.attempts = scripted.attempts();
        result.sent = scripted.sent();
        return outcome;
    });
    // Taken while the runner and the pages still exist, so it shows what is held after the run and
    // before their destructors.
    result.held = runner.host().memory().held();
    result.output = testing_support::readFile(path);
    return result;
}

const JobResult& cleanGraphicsJob() {
    // The job runs at the first call only; later callers share the same result, which lasts until
    // the program ends.
    static const JobResult clean = runFaultJob({});
    return clean;
}

}  // namespace fault_test
