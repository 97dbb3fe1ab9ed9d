/*
 * Runs the built command through the shell and returns its exit code and both output streams.
 * Standard output comes through the pipe, while standard error goes to a file that is read back
 * once the command has ended. The file helpers also serve tests directly.
 */
#include "tests/text/cli_run.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace text_cli {

Run pinprint(const std::string& arguments) {
    const std::string errPath = freshDirectory("stderr") + "/err";
    // Relative paths in the arguments start from the source tree. The shell parses the arguments
    // as they stand, so quoting is up to the caller.
    const std::string command = std::string("cd ") + PINPRINT_SOURCE_DIR + " && " +
                                PINPRINT_CLI_PATH + " " + arguments + " 2>" + errPath;
    Run run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        run.out.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read only after pclose, when the shell has ended and the file is complete.
    run.err = slurp(errPath);
    return run;
}

std::string slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void spill(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string freshDirectory(const std::string& name) {
    const auto directory = std::filesystem::temp_directory_path() /
                           ("pinprint-text-" + std::to_string(::getpid()) + "-" + name);
    // Asking for the same name again within one process empties the earlier directory. The pid in
    // the name keeps test programs running side by side apart.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    return directory.string();
}

}  // namespace text_cli
