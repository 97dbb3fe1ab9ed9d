/*
 * Builds shell command lines around the pinprint binary, runs them and hands back exit code,
 * output and error text. The pinprint and script helpers all end in runShellIn, which catches
 * standard error through a file in a scratch directory. Scratch directories are registered in one
 * process-wide set and deleted at normal exit.
 */
#include "tests/support/cli_runner.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/shell_command.hpp"

namespace testing_support {

namespace {

// The scratch directories this test program made; each test program runs its tests in
// processes of its own, and each cleans up after itself when it exits.
class ScratchDirectories {
  public:
    ~ScratchDirectories() {
        for (const std::filesystem::path& directory : made_) {
            // The error_code form keeps a failed removal from throwing out of a destructor, which
            // would end the program.
            std::error_code error;
            std::filesystem::remove_all(directory, error);
        }
    }
    void add(const std::filesystem::path& directory) { made_.insert(directory); }

  private:
    std::set<std::filesystem::path> made_;
};

ScratchDirectories& scratchDirectories() {
    static ScratchDirectories directories;
    return directories;
}

}  // namespace

CommandResult runPinprint(const std::string& arguments) {
    return runPinprintIn(PINPRINT_SOURCE_DIR, "", arguments);
}

CommandResult runPinprintIn(const std::string& directory, const std::string& environment,
                            const std::string& arguments) {
    return runShellIn(directory, environment + " $PINPRINT " + arguments);
}

CommandResult runShell(const std::string& script) {
    return runShellIn(PINPRINT_SOURCE_DIR, script);
}

CommandResult runShellIn(const std::string& directory, const std::string& script) {
    const std::string errPath = scratchDirectory("stderr") + "/err";
    // The parentheses put the whole script under one redirection, so errors from each of its
    // commands reach the file.
    const std::string command = "cd '" + directory + "' && PINPRINT=" + PINPRINT_CLI_PATH +
                                " && export PINPRINT && (" + script + ") 2>" + errPath;
    CommandResult result{-1, {}, {}};
    result.exitCode = runCapturingOutput(command, &result.out);
    result.err = readFile(errPath);
    return result;
}

std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string, just as an empty file does.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string scratchDirectory(const std::string& name) {
    const auto directory = std::filesystem::temp_directory_path() /
                           ("pinprint-test-" + std::to_string(::getpid()) + "-" + name);
    // Asking for the same name again in one process empties the directory, so paths from the
    // earlier call lose their files.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    scratchDirectories().add(directory);
    return directory.string();
}

}  // namespace testing_support
