// The file-descriptor sink under the writes a busy printer gives: a send goes out whole or
// not at all, so that a refused send can be repeated, and nothing goes out twice. Each case
// runs over a real non-blocking pipe; results a pipe will not give on cue (EINTR, a write
// that takes no bytes, EIO) are put between the sink and the pipe.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "host/runtime/sink.hpp"
#include "tests/support/cli_runner.hpp"

namespace {

using std::chrono::milliseconds;
using Bytes = std::vector<std::uint8_t>;

// One write(2) call as the sink sees it: the real one, or a given result and errno.
struct Step {
    ssize_t result;
    int error;
};
constexpr Step kReal{-2, 0};
constexpr Step kInterrupted{-1, EINTR};
constexpr Step kNothing{0, 0};
constexpr std::size_t kAll = SIZE_MAX;
constexpr std::size_t kEmpty = SIZE_MAX;

struct Pipe {
    int read = -1;
    int write = -1;
    std::size_t filled = 0;  // bytes put in before the send

    Pipe() {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        if (read >= 0) ::close(read);
        ::close(write);
    }
    // Fills the pipe, then frees `room` bytes (a whole page: pipes take whole pages).
    void fillLeaving(std::size_t room) {
        const std::string chunk(4096, 'f');
        for (ssize_t n; (n = ::write(write, chunk.data(), chunk.size())) > 0;) filled += n;
        std::string freed(room, 0);
        if (room > 0) filled -= static_cast<std::size_t>(::read(read, freed.data(), room));
    }
    std::string drain() {
        std::string bytes;
        char buffer[65536];
        for (ssize_t n; (n = ::read(read, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
        return bytes;
    }
};

Bytes payload(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

TEST(FdSink, SendsWholeOrNotAtAllOverABusyPipe) {
    const struct Case {
        const char* what;
        std::size_t room = kEmpty;     // free bytes in the pipe before the send
        bool readerLater = false;      // a reader empties the pipe while the sink waits
        bool readerClosed = false;     // the reader is gone before the send
        std::vector<Step> steps = {};  // the first write calls; the rest are real
        milliseconds stallLimit = milliseconds(10000);
        host::SendStatus status = host::kSent;
        std::size_t arrives = 0;  // how much of the payload arrives (kAll: all, exactly once)
        std::string error = "";
    } cases[] = {
        {.what = "busy with nothing written", .room = 0, .status = host::kBusy},
        {.what = "a partial write then busy", .room = 4096, .readerLater = true, .arrives = kAll},
        {.what = "a partial write then nothing for the stall limit",
         .room = 4096,
         .stallLimit = milliseconds(0),
         .status = host::kFailed,
         .arrives = 4096,
         .error = "the printer took part of the data and then nothing for 0 s"},
        {.what = "EINTR before anything", .steps = {kInterrupted, kInterrupted}, .arrives = kAll},
        {.what = "EINTR after a partial write",
         .room = 4096,
         .readerLater = true,
         .steps = {kReal, kInterrupted},
         .arrives = kAll},
        {.what = "a write that takes 0 bytes", .steps = {kNothing}, .status = host::kBusy},
        {.what = "0 bytes after a partial write",
         .room = 4096,
         .readerLater = true,
         .steps = {kReal, kNothing},
         .arrives = kAll},
        {.what = "EIO from a device may pass",
         .steps = {{-1, EIO}},
         .status = host::kBusy,
         .error = "Input/output error"},
        {.what = "no room left on the device",
         .steps = {{-1, ENOSPC}},
         .status = host::kFailed,
         .error = "No space left on device"},
        {.what = "a reader that closes",
         .readerClosed = true,
         .status = host::kFailed,
         .error = "the reader closed it"},
    };
    const Bytes bytes = payload(10000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pipe pipe;
        if (c.room != kEmpty) pipe.fillLeaving(c.room);
        if (c.readerClosed) {
            ::close(pipe.read);
            pipe.read = -1;
        }
        host::FdSink sink(pipe.write, c.stallLimit);
        std::size_t call = 0;
        sink.writeCall = [&](int fd, const void* data, std::size_t length) -> ssize_t {
            const Step step = call < c.steps.size() ? c.steps[call] : kReal;
            ++call;
            if (step.result == kReal.result) return ::write(fd, data, length);
            errno = step.error;
            return step.result;
        };
        std::string received;
        std::atomic<bool> sent{false};
        std::thread reader;
        if (c.readerLater) {
            reader = std::thread([&] {
                while (!sent) {
                    received += pipe.drain();
                    std::this_thread::sleep_for(milliseconds(5));
                }
            });
        }
        const host::SendStatus status = sink.send(bytes);
        sent = true;
        if (reader.joinable()) reader.join();
        if (!c.readerClosed) received += pipe.drain();

        EXPECT_EQ(status, c.status);
        EXPECT_EQ(sink.lastError(), c.error);
        if (c.readerClosed) continue;
        const std::size_t arrived = std::min(c.arrives, bytes.size());
        ASSERT_EQ(received.size(), pipe.filled + arrived) << "bytes sent twice or lost";
        EXPECT_TRUE(received.substr(pipe.filled) ==
                    std::string(bytes.begin(), bytes.begin() + static_cast<long>(arrived)));
    }
    // The closed reader raised no SIGPIPE that is still waiting to end the process.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST(FdSink, EioOnARegularFileFailsForGood) {
    const std::string path = testing_support::scratchDirectory("fd-sink-eio") + "/out";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    host::FdSink sink(fd);
    sink.writeCall = [](int, const void*, std::size_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    const Bytes bytes = payload(10);
    EXPECT_EQ(sink.send(bytes), host::kFailed);
    EXPECT_EQ(sink.lastError(), "Input/output error");
    ::close(fd);
}

TEST(SecondsText, ShowsFractionsOfASecond) {
    EXPECT_EQ(host::secondsText(milliseconds(60000)), "60");
    EXPECT_EQ(host::secondsText(milliseconds(0)), "0");
    EXPECT_EQ(host::secondsText(milliseconds(500)), "0.5");
    EXPECT_EQ(host::secondsText(milliseconds(1025)), "1.025");
}

}  // namespace
