// Runs the built pinprint command and collects its exit code and output.
#pragma once

#include <string>

namespace testing_support {

struct CommandResult {
    int exitCode;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs `pinprint ARGUMENTS` through the shell from the source tree.
CommandResult runPinprint(const std::string& arguments);
// Runs `ENVIRONMENT pinprint ARGUMENTS` through the shell from `directory`; ENVIRONMENT is
// shell assignments such as "PINPRINT_MODULE=m.so", or empty.
CommandResult runPinprintIn(const std::string& directory, const std::string& environment,
                            const std::string& arguments);
// Runs a shell script from the source tree, or from `directory`, with $PINPRINT naming the
// built command; the result's exit code is the script's.
CommandResult runShell(const std::string& script);
CommandResult runShellIn(const std::string& directory, const std::string& script);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
// A fresh, empty directory for one test, removed with everything in it when the test
// program ends.
std::string scratchDirectory(const std::string& name);

}  // namespace testing_support
