// pinprint interrupted (SIGINT at the terminal) or terminated in the middle of a page: the
// pass in progress ends with its advance, the trailer and a form feed follow, so that the
// printer is not left mid-page; an output file is left as it was, with no temporary beside
// it; the exit code is 128 plus the signal's number.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/cli_runner.hpp"

namespace {

using testing_support::readFile;
using testing_support::scratchDirectory;
using testing_support::writeFile;

constexpr int kWidth = 1440;
constexpr int kHeight = 2400;

struct Interrupted {
    int exitCode = -1;
    std::string err;
};

// The size of the file at `path`, 0 when it does not exist.
std::uintmax_t sizeOf(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// Prints a bitmap read from a pipe, sends `signal` once the first strips went out (the job
// then waits for more rows, inside its first page), and gives it the rest.
Interrupted interruptPrint(const std::string& folder, const std::string& outputOption,
                           const std::string& watched, int signal) {
    ::signal(SIGPIPE, SIG_IGN);  // the command may stop reading before the bitmap ends
    int input[2];
    if (::pipe(input) != 0) return {};
    const std::string errPath = folder + "/err";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::close(input[1]);
        ::execl(PINPRINT_CLI_PATH, "pinprint", "print", "-", "--scale", "1", "--profile", "lq-180",
                outputOption.c_str(), (folder + "/" + watched).c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    const std::string row(kWidth / 8, '\xAA');
    auto sendRows = [&](int rows) {
        std::string bytes;
        for (int y = 0; y < rows; ++y) bytes += row;
        (void)!::write(input[1], bytes.data(), bytes.size());
    };
    const std::string header =
        "P4\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n";
    (void)!::write(input[1], header.data(), header.size());
    sendRows(kHeight / 2);
    // The stream grows while the first half prints, then stops: the job waits for rows.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::uintmax_t last = 0;
    int steady = 0;
    while (steady < 20 && std::chrono::steady_clock::now() < deadline) {
        std::uintmax_t size = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename() != "err") size += sizeOf(entry.path());
        }
        steady = size == last && size > 16 ? steady + 1 : 0;
        last = size;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, signal);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sendRows(kHeight / 2);
    ::close(input[1]);
    Interrupted result;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.err = readFile(errPath);
    return result;
}

TEST(Interrupt, AnOutputFileIsLeftAsItWasWithNoTemporary) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(::strsignal(signal));
        const std::string folder = scratchDirectory("interrupt-file");
        writeFile(folder + "/out.prn", "the last job's output");
        const Interrupted run = interruptPrint(folder, "-o", "out.prn", signal);
        EXPECT_EQ(run.exitCode, 128 + signal) << run.err;
        EXPECT_EQ(run.err, std::string("pinprint: ") +
                               (signal == SIGINT ? "interrupted" : "terminated") +
                               ": the job stopped after the pass in progress\n");
        EXPECT_EQ(readFile(folder + "/out.prn"), "the last job's output");
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename();
            EXPECT_TRUE(name == "out.prn" || name == "err") << "left behind: " << name;
        }
    }
}

TEST(Interrupt, APrinterGetsThePagesEndAfterThePassInProgress) {
    const std::string folder = scratchDirectory("interrupt-device");
    writeFile(folder + "/printer", "");
    const Interrupted run = interruptPrint(folder, "--device", "printer", SIGTERM);
    EXPECT_EQ(run.exitCode, 143) << run.err;
    const std::string stream = readFile(folder + "/printer");
    // The last pass ends with its advance (CR ESC J 24), then the trailer ESC U 0 and the form
    // feed; the page was cut short, so the stream is under the whole page's 100 passes.
    EXPECT_TRUE(stream.ends_with("\r\x1bJ\x18\x1bU" + std::string(1, '\0') + "\x0c"))
        << stream.substr(stream.size() > 16 ? stream.size() - 16 : 0);
    EXPECT_LT(std::count(stream.begin(), stream.end(), '\x0c'), 2);
    EXPECT_LT(stream.size(), std::size_t{kHeight / 24} * (kWidth * 3 + 8));
}

}  // namespace
