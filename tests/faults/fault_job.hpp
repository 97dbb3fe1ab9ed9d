// Small multi-page jobs for fault injection: three different graphics pages of a four-colour
// 24-pin printer, or two pages of proportional, justified text on a 24-pin one, run through
// the real job runner (the module from its shared library, a real output file or device
// file) with faults put into their output and their memory on cue.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/job/job_runner.hpp"
#include "host/runtime/sink.hpp"

namespace fault_test {

// A sink that passes sends on to the job's own sink unless `failWhen` says otherwise for
// the attempt (counted from 0 over every attempt of the job); a refused send takes nothing.
class ScriptedSink : public host::Sink {
  public:
    ScriptedSink(host::Sink& inner, std::function<host::SendStatus(std::uint64_t)> failWhen)
        : inner_(inner), failWhen_(std::move(failWhen)) {}
    std::string lastError() const override { return "scripted failure"; }
    std::uint64_t attempts() const { return attempts_; }
    // What each send that went out carried, in order.
    const std::vector<std::string>& sent() const { return sent_; }

  protected:
    host::SendStatus write(std::span<const std::uint8_t> bytes) override {
        const host::SendStatus status = failWhen_ ? failWhen_(attempts_) : host::kSent;
        ++attempts_;
        if (status != host::kSent) return status;
        const host::SendStatus inner = inner_.send(bytes);
        if (inner == host::kSent) sent_.emplace_back(bytes.begin(), bytes.end());
        return inner;
    }

  private:
    host::Sink& inner_;
    std::function<host::SendStatus(std::uint64_t)> failWhen_;
    std::uint64_t attempts_ = 0;
    std::vector<std::string> sent_;
};

struct Faults {
    std::function<host::SendStatus(std::uint64_t attempt)> send;  // none: every send goes out
    // Whether allocation call n of the job (allocMem and allocFar counted together, from 0)
    // fails.
    std::function<bool(int call)> allocation;
    std::uint32_t memory = host::kDefaultMemoryBudget;
    bool toDevice = false;  // write to a device file as the job goes, not to an output file
    bool text = false;      // the text job over kText, not the graphics pages
};

struct JobResult {
    host::JobReport report;
    std::string output;             // the output file or what the device file holds
    std::uint64_t attempts = 0;     // sends tried
    std::vector<std::string> sent;  // what each send that went out carried
    int allocations = 0;            // allocMem and allocFar calls
    host::HeldMemory held;          // what the memory manager still held when the job ended
};

// The three pages' streams, each with its form feed, one after the other, make the job's.
extern const std::vector<std::string> kPageScripts;
// Two pages of text, with a word too long for a line and one the printer has no character
// for; the job's input is named "letter.txt".
extern const std::string kText;

JobResult runFaultJob(const Faults& faults);
// The graphics job without faults, run once per test program: what every faulty run is
// held against.
const JobResult& cleanGraphicsJob();

}  // namespace fault_test
