// The progress of a print job on a terminal: one line on standard error that updates in
// place (page N of M, strips done, bytes sent), at most ten times a second, and is wiped
// when the job ends. Nothing at all when standard error is not a terminal.
#pragma once

#include <chrono>
#include <string>

#include "host/print/print_job.hpp"

namespace cli {

class ProgressLine {
  public:
    // Shows nothing when `quiet` or when standard error is no terminal.
    explicit ProgressLine(bool quiet);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void update(const host::PrintProgress& progress);
    // Wipes the line, so that messages after it start on a clean line.
    void finish();

    // The line's text, e.g. "page 3 of 12, strip 4 of 9, 1.2 MB sent".
    static std::string describe(const host::PrintProgress& progress);

  private:
    bool shown_;
    std::size_t width_ = 0;  // characters on the line now
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace cli
