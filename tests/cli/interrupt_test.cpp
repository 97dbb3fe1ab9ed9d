// pinprint interrupted (SIGINT at the terminal) or terminated in the middle of a page: the
// pass in progress ends with its advance, the trailer and a form feed follow, so that the
// printer is not left mid-page; an output file is left as it was, with no temporary beside
// it; the exit code is 128 plus the signal's number.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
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

// A preview read from a pipe, interrupted once it has begun to read: it stops at its first
// page, and no picture, nor a temporary of one, is left.
TEST(Interrupt, APreviewWritesNoPicture) {
    ::signal(SIGPIPE, SIG_IGN);
    const std::string folder = scratchDirectory("interrupt-preview");
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    const std::string errPath = folder + "/err";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::close(input[1]);
        ::execl(PINPRINT_CLI_PATH, "pinprint", "preview", "-", "-o", (folder + "/page.png").c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    const std::string page = "\x1b@x\x0c";  // ESC @, a letter, a form feed
    (void)!::write(input[1], page.data(), page.size());
    // Once the command has taken the bytes, it is reading the stream.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int waiting = 1;
    while (waiting > 0 && std::chrono::steady_clock::now() < deadline) {
        if (::ioctl(input[1], FIONREAD, &waiting) != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    (void)!::write(input[1], page.data(), page.size());
    ::close(input[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(readFile(errPath), "pinprint: interrupted: " + folder +
                                     "/page.png: stopped at page 1; no picture was written\n");
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename(), "err") << "left behind";
    }
}

// A printer that takes nothing keeps the job from the end of its pass: the first signal
// waits for it, a second ends the command at once.
TEST(Interrupt, ASecondSignalEndsAJobThePrinterHolds) {
    const std::string folder = scratchDirectory("interrupt-twice");
    const std::string printer = folder + "/printer";
    ASSERT_EQ(::mkfifo(printer.c_str(), 0600), 0);
    const int reader = ::open(printer.c_str(), O_RDONLY | O_NONBLOCK);  // and never reads
    ASSERT_GE(reader, 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::execl(PINPRINT_CLI_PATH, "pinprint", "draw",
                PINPRINT_SOURCE_DIR "/examples/test-chart.draw", "--device", printer.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The pipe fills and stays full: the job waits for the printer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int last = -1, steady = 0;
    while (steady < 20 && std::chrono::steady_clock::now() < deadline) {
        int waiting = 0;
        if (::ioctl(reader, FIONREAD, &waiting) != 0) break;
        steady = waiting == last && waiting > 0 ? steady + 1 : 0;
        last = waiting;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int status = 0;
    ::kill(pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the first signal waits for the pass";
    ::kill(pid, SIGTERM);
    const auto stopBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < stopBy) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ADD_FAILURE() << "the second signal did not end the command";
    } else {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    }
    ::close(reader);
}

// Before the job starts (the text is still being read), a signal ends the command as it
// would without a handler: there is nothing to finish yet.
TEST(Interrupt, ReadingTheInputIsInterruptedAtOnce) {
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    const std::string folder = scratchDirectory("interrupt-reading");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::close(input[1]);
        ::execl(PINPRINT_CLI_PATH, "pinprint", "text", "-", "-o", (folder + "/out.prn").c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    (void)!::write(input[1], "a", 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int waiting = 1;
    while (waiting > 0 && std::chrono::steady_clock::now() < deadline) {
        if (::ioctl(input[1], FIONREAD, &waiting) != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGINT);
    int status = 0;
    const auto stopBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < stopBy) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(input[1]);
    if (ended == 0) ::waitpid(pid, &status, 0);
    EXPECT_NE(ended, 0) << "still reading after the signal";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    EXPECT_FALSE(std::filesystem::exists(folder + "/out.prn"));
}

}  // namespace
