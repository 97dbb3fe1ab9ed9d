// Runs one of this build's CUPS filters as CUPS would: the arguments job-id user title
// copies options, the input on standard input, the queue's PPD in $PPD; collects the
// stream and the log lines. Bounded in time: a filter still running after a minute is
// killed and the run fails.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace testing_support {

struct FilterRun {
    int exitCode = -1;  // -1: killed or did not start
    std::string out;    // the printer stream
    std::string err;    // INFO:, ERROR:, PAGE: lines
};

struct FilterCall {
    std::string filter;   // "rastertopinprint" or "texttopinprint"
    std::string ppd;      // a PPD of the build, e.g. "pinprint-24pin.ppd", or an absolute path
    std::string input;    // a file, given on standard input
    std::string options;  // CUPS's options argument
    // Called once the filter has put its first bytes on the stream, with the stream still
    // unread: a test may stall the reader or signal the filter here.
    std::function<void(pid_t filter, int stream)> whileRunning;
    std::string copies = "1";
    bool inputAsArgument = false;  // name the input as the sixth argument, not on stdin
    bool readerClosed = false;     // the printer's end of the stream is closed from the start
    std::string title = "title";   // the job's title
};

FilterRun runFilter(const FilterCall& call);

// Waits (bounded) until the filter's stream stops growing: the pipe to the printer is full
// and the filter is waiting to send.
void waitUntilTheStreamIsFull(int stream);

// The path of a PPD the build wrote.
std::string builtPpd(const std::string& name);

}  // namespace testing_support
