// How a print job ended, as a value every front end maps to its own exit codes.
#pragma once

#include <string>

namespace host {

struct JobOutcome {
    enum class Kind {
        done,      // every page went out (and the output is in place)
        badInput,  // the input, the profile, the module or the output file was unusable
        gaveUp,    // the printer could not be reached or stopped taking data
    };
    Kind kind = Kind::done;
    std::string message;  // one line, for anything but done
    int pagesSent = 0;
    // A stop was asked for (PageJobOptions::stopRequested): the page in progress was ended
    // after the pass in progress and ejected, and no later page was printed.
    bool stopped = false;
};

}  // namespace host
