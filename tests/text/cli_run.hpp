// Runs the built pinprint command for the measure and text tests.
#pragma once

#include <string>

namespace text_cli {

struct Run {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// `pinprint ARGUMENTS`, through the shell, from the source tree.
Run pinprint(const std::string& arguments);

std::string slurp(const std::string& path);
void spill(const std::string& path, const std::string& bytes);
// A fresh, empty directory.
std::string freshDirectory(const std::string& name);

}  // namespace text_cli
