// A command line run through /bin/sh with its standard output collected, for the helpers
// that run the built programs and the servers' client commands.
#pragma once

#include <string>

namespace testing_support {

// Runs `command` (which redirects its standard error as it needs) and appends its standard
// output to `out`; its exit code, or -1 when it could not run or was killed.
int runCapturingOutput(const std::string& command, std::string* out);

}  // namespace testing_support
