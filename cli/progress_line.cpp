/*
 * Draws a job's progress over itself on one terminal line. update() drops calls that come too
 * soon, then draws the text from describe() and keeps its width, which the next update() or
 * finish() uses to blank what is left. A width of 0 means no line is showing, so the destructor
 * may call finish() again without harm.
 */
#include "cli/progress_line.hpp"

#include <unistd.h>

#include <cstdio>

namespace cli {

namespace {

constexpr auto kShortestPause = std::chrono::milliseconds(100);

std::string bytes(std::uint64_t count) {
    char text[32];
    if (count < 10'000) {
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(count));
    } else if (count < 10'000'000) {
        std::snprintf(text, sizeof text, "%.1f kB", count / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.1f MB", count / 1e6);
    }
    return text;
}

}  // namespace

ProgressLine::ProgressLine(bool quiet) : shown_(!quiet && ::isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine() {
    finish();
}

std::string ProgressLine::describe(const host::PrintProgress& progress) {
    std::string line = "page " + std::to_string(progress.page);
    if (progress.pages) line += " of " + std::to_string(*progress.pages);
    if (progress.strips > 0) {
        line +=
            ", strip " + std::to_string(progress.strip) + " of " + std::to_string(progress.strips);
    }
    return line + ", " + bytes(progress.bytesSent) + " sent";
}

void ProgressLine::update(const host::PrintProgress& progress) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    // A dropped call leaves last_ alone, so the pause is measured from the last line drawn.
    if (now - last_ < kShortestPause) return;
    last_ = now;
    const std::string line = describe(progress);
    // Spaces over whatever a longer line before left.
    const std::string padding(width_ > line.size() ? width_ - line.size() : 0, ' ');
    std::fprintf(stderr, "\r%s%s", line.c_str(), padding.c_str());
    std::fflush(stderr);
    width_ = line.size();
}

void ProgressLine::finish() {
    if (!shown_ || width_ == 0) return;
    std::fprintf(stderr, "\r%s\r", std::string(width_, ' ').c_str());
    std::fflush(stderr);
    width_ = 0;
}

}  // namespace cli
