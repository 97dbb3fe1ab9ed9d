/*
 * Runs a command through popen and reads its output to the end before pclose, so that a talkative
 * command is not cut off; `out` keeps what it already held.
 */
#include "tests/support/shell_command.hpp"

#include <sys/wait.h>

#include <cstdio>

namespace testing_support {

int runCapturingOutput(const std::string& command, std::string* out) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out->append(buffer, n);
    }
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
