/*
 * Holds one input whole in memory as a string and hands that same string to printText once per
 * copy. The runner is prepared before the input is looked at, so a failed prepare returns its own
 * report with nothing read. A wrong number of files or a failed read comes back as a badInput
 * report without reaching runner.run.
 */
#include "host/print/print_text.hpp"

#include <unistd.h>

#include <string>
#include <vector>

#include "host/text/text_input.hpp"
#include "host/text/text_job.hpp"

namespace host {

namespace {

JobReport badInput(std::string message) {
    JobReport report;
    report.outcome.kind = JobOutcome::Kind::badInput;
    report.outcome.message = std::move(message);
    return report;
}

}  // namespace

JobReport printTextInput(JobRunner& runner, const PrintOptions& options) {
    JobReport report;
    if (!runner.prepare(&report)) return report;
    if (options.files.size() != 1) return badInput("FILE: a text job prints one input");
    const PrintInput& input = options.files.front();
    // Messages call "-" standard input, as the picture and PDF jobs do.
    const bool standardInput = input.path == "-" && input.fd < 0 && !input.bytes;
    const std::string name = standardInput ? "standard input" : input.path;
    std::string text;
    // Bytes in memory win over both the path and the descriptor.
    if (input.bytes) {
        text = *input.bytes;
    } else if (std::string error;
               !readTextInput(name, standardInput ? STDIN_FILENO : input.fd, &text, &error)) {
        return badInput(error);
    }
    return runner.run([&](JobContext& context) {
        TextJobOptions job;
        static_cast<TextChoices&>(job) = options.text;
        job.page.paperLength = options.pageLength;
        job.inputName = name;
        job.formFeed = context.options.formFeed;
        job.retry = context.options.retry;
        job.stopRequested =
            options.stopRequested ? options.stopRequested : context.options.stopRequested;
        JobOutcome outcome;
        // A count of zero or less still prints once, so outcome always comes from printText.
        for (int copy = 0; copy < std::max(options.copies, 1); ++copy) {
            std::vector<std::string> later;  // each copy warns alike: the first tells
            outcome = printText(context.host, context.profile, text, job,
                                copy == 0 ? &context.warnings : &later);
            // A stopped job can still have the kind done, so both are tested before another copy
            // starts.
            if (outcome.kind != JobOutcome::Kind::done || outcome.stopped) break;
        }
        return outcome;
    });
}

}  // namespace host
