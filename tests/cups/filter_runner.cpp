/*
 * Forks and executes a filter with its standard output on a pipe and its log in a scratch file,
 * then gathers stream, log and exit code into one FilterRun. The parent drains the pipe while the
 * child runs, because a child that fills an unread pipe blocks and would not reach its exit; the
 * log goes to a file, which needs no reader. When the printer's end is closed from the start, only
 * the exit is awaited.
 */
#include "tests/cups/filter_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/cli_runner.hpp"

namespace testing_support {

namespace {

constexpr auto kRunLimit = std::chrono::seconds(60);

}  // namespace

std::string builtPpd(const std::string& name) {
    return std::string(PINPRINT_BINARY_DIR) + "/share/ppd/pinprint/" + name;
}

FilterRun runFilter(const FilterCall& call) {
    FilterRun run;
    const std::string program = std::string(PINPRINT_BINARY_DIR) + "/bin/" + call.filter;
    const std::string ppd = call.ppd.starts_with("/") ? call.ppd : builtPpd(call.ppd);
    const std::string errPath = scratchDirectory("filter-log") + "/err";
    int stream[2];
    if (::pipe(stream) != 0) return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int input = ::open(call.inputAsArgument ? "/dev/null" : call.input.c_str(), O_RDONLY);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(input, STDIN_FILENO);
        ::dup2(stream[1], STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::close(stream[0]);
        ::setenv("PPD", ppd.c_str(), 1);
        ::execl(program.c_str(), call.filter.c_str(), "1", "user", call.title.c_str(),
                call.copies.c_str(), call.options.c_str(),
                call.inputAsArgument ? call.input.c_str() : static_cast<char*>(nullptr),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(stream[1]);
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    // The child closes its own copy of the read end, so closing the parent's leaves the pipe with
    // no reader: a write by the filter then raises SIGPIPE or fails with EPIPE. run.out stays
    // empty.
    if (call.readerClosed) {
        ::close(stream[0]);
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                run.err = readFile(errPath);
                return run;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
        run.err = readFile(errPath);
        return run;
    }
    bool hooked = !call.whileRunning;
    bool killed = false;
    char buffer[65536];
    for (;;) {
        pollfd ready{stream[0], POLLIN, 0};
        // The 100 ms limit brings the loop round to the deadline check even while the filter is
        // silent. A closed stream also wakes poll, and the read of 0 bytes then ends the loop.
        if (::poll(&ready, 1, 100) > 0) {
            if (!hooked) {
                call.whileRunning(pid, stream[0]);
                hooked = true;
            }
            const ssize_t got = ::read(stream[0], buffer, sizeof buffer);
            if (got <= 0) break;
            run.out.append(buffer, static_cast<std::size_t>(got));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
    }
    ::close(stream[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A killed or signalled filter keeps the exit code of -1.
    if (!killed && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.err = readFile(errPath);
    return run;
}

void waitUntilTheStreamIsFull(int stream) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int last = -1, steady = 0;
    while (steady < 20 && std::chrono::steady_clock::now() < deadline) {
        int waiting = 0;
        if (::ioctl(stream, FIONREAD, &waiting) != 0) break;
        // Twenty equal readings in a row, 10 ms apart, count as full; one changed reading starts
        // the count again.
        steady = waiting == last ? steady + 1 : 0;
        last = waiting;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace testing_support
