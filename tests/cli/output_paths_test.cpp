// Where -o and --device write, for every kind of path: a regular or new file is replaced
// whole when the job is done, a symlink is followed, a FIFO, a character device or a socket
// is written straight through, and a folder is refused before the job starts. Every node
// is made by the test in a folder of its own.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/cli_runner.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::runPinprint;
using testing_support::scratchDirectory;
using testing_support::writeFile;

// Each test points a draw or preview job at one kind of output node, then checks the exit code,
// the bytes that arrived and what the node is afterwards. Regular files are read back once the
// command has ended, while FIFOs and sockets need a Collector thread reading during the run. The
// expected bytes come from one run to standard output, so the comparisons rely on the same script
// giving the same stream every time.
const char* const kScript = "examples/hello.draw";

// The job runs on the first call only; the function-local static keeps its bytes for every later
// comparison in the process.
const std::string& referenceStream() {
    static const std::string stream = [] {
        const auto run = runPinprint(std::string("draw ") + kScript + " -o -");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run.out;
    }();
    return stream;
}

// Collects what arrives on a descriptor the test reads from, until the job is over.
class Collector {
  public:
    // `connect` turns the descriptor into the one to read (accepting on a socket).
    explicit Collector(int fd, bool accept = false)
        : thread_([this, fd, accept] { run(fd, accept); }) {}
    // Call this once, after the writer has exited: the flag lets the thread make a last pass, and
    // bytes_ needs no lock because it is read only after the join. Destroying a Collector without
    // it would end the process, since its thread would still be joinable.
    std::string finish() {
        finished_ = true;
        thread_.join();
        return bytes_;
    }

  private:
    void run(int fd, bool accept) {
        int reading = accept ? -1 : fd;
        for (;;) {
            // Sampled before the reads, not after: bytes that arrive just before finish() sets the
            // flag are still picked up, because the pass that sees it drains the descriptor before
            // leaving.
            const bool last = finished_;
            pollfd ready{reading < 0 ? fd : reading, POLLIN, 0};
            ::poll(&ready, 1, 20);
            if (reading < 0) {
                // An accepted socket does not inherit the listener's non-blocking mode on Linux,
                // so it is asked for here; otherwise the read loop could block on an idle
                // connection.
                reading = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK);
                // No client ever connected: there is nothing to close, and finish() returns an
                // empty string.
                if (reading < 0 && last) return;
                continue;
            }
            char buffer[65536];
            ssize_t got;
            while ((got = ::read(reading, buffer, sizeof buffer)) > 0) bytes_.append(buffer, got);
            // A read of 0 does not end the loop, as a FIFO also gives 0 before its writer has
            // opened it; only the flag does.
            if (last) break;
        }
        // Only the accepted connection belongs to the thread; the descriptor passed in stays the
        // caller's to close.
        if (accept) ::close(reading);
    }

    std::atomic<bool> finished_{false};
    std::string bytes_;
    // Declared last because members are initialised in this order: the flag and the buffer must
    // exist before the thread starts using them.
    std::thread thread_;
};

int listeningSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // Binding creates the socket's node at the path, which is what the command is then told to
    // write to.
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd, 1), 0);
    return fd;
}

// Does not follow links, so a symlink replaced by a regular file would show. A missing path gives
// 0, as the status starts zeroed.
mode_t kindOf(const std::string& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_mode & S_IFMT;
}

TEST(OutputPaths, FilesAreReplacedWholeAndLinksFollowed) {
    const std::string dir = scratchDirectory("output-files");
    // 251 + 4 = 255 bytes is the usual limit for one name on Linux, so a temporary named by adding
    // a suffix to this one could not be created.
    const std::string longName = dir + "/" + std::string(251, 'n') + ".prn";  // 255 bytes
    writeFile(dir + "/old.prn", std::string(100000, 'x'));
    fs::create_symlink("target.prn", dir + "/link");
    fs::create_symlink("made-by-the-job.prn", dir + "/dangling");
    writeFile(dir + "/target.prn", "old");
    const struct {
        std::string output;
        std::string written;  // the file that must hold the stream
    } cases[] = {
        {dir + "/new.prn", dir + "/new.prn"},
        {longName, longName},
        {dir + "/old.prn", dir + "/old.prn"},
        {dir + "/link", dir + "/target.prn"},
        {dir + "/dangling", dir + "/made-by-the-job.prn"},
    };
    for (const auto& c : cases) {
        const auto run = runPinprint(std::string("draw ") + kScript + " -o '" + c.output + "'");
        EXPECT_EQ(run.exitCode, 0) << c.output << "\n" << run.err;
        EXPECT_TRUE(readFile(c.written) == referenceStream()) << c.output;
    }
    EXPECT_EQ(kindOf(dir + "/link"), S_IFLNK);
    EXPECT_EQ(kindOf(dir + "/dangling"), S_IFLNK);
    // Four outputs or link targets beside the two links and the long name make seven. exists()
    // follows links, so the dangling one counts only once its target has been made.
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir)) entries += entry.exists() ? 1 : 0;
    EXPECT_EQ(entries, 7u) << "no temporary is left behind";
}

// Follows links, unlike kindOf, and keeps the set-user-ID, set-group-ID and sticky bits as well.
mode_t permissionsOf(const std::string& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// A replaced file keeps its permission bits (a private file stays private, also through a
// link and for the previewer's pictures); a new one gets what the umask leaves of 0666.
TEST(OutputPaths, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask) {
    const std::string dir = scratchDirectory("output-modes");
    const std::string stream = dir + "/stream.prn";
    writeFile(stream, referenceStream());
    const struct {
        const char* name;
        mode_t mode;  // of the existing file; 0: none
        std::string command;
    } cases[] = {
        {"private.prn", 0600, std::string("draw ") + kScript},
        {"shared.prn", 0664, std::string("draw ") + kScript},
        {"read-only.prn", 0444, std::string("draw ") + kScript},
        {"private.png", 0600, "preview '" + stream + "'"},
        {"new.prn", 0, std::string("draw ") + kScript},
        {"new.png", 0, "preview '" + stream + "'"},
    };
    // The mask can only be read by setting it, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const auto& c : cases) {
        const std::string path = dir + "/" + c.name;
        if (c.mode != 0) {
            writeFile(path, "old");
            // Set after writing, since a 0444 file could not be opened for writing by an ordinary
            // user; chmod also ignores the umask.
            ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        }
        const auto run = runPinprint(c.command + " -o '" + path + "'");
        EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.err;
        EXPECT_NE(readFile(path), "old") << c.name;
        // With a umask of 022 a new file must get 0666 & ~022 = 0644.
        EXPECT_EQ(permissionsOf(path), c.mode != 0 ? c.mode : 0666 & ~mask) << c.name;
    }
    fs::create_symlink("private.prn", dir + "/link");
    // A mode other than the 0600 used before shows that the bits come from the link's target as it
    // is now.
    ASSERT_EQ(::chmod((dir + "/private.prn").c_str(), 0640), 0);
    EXPECT_EQ(runPinprint(std::string("draw ") + kScript + " -o '" + dir + "/link'").exitCode, 0);
    EXPECT_EQ(permissionsOf(dir + "/private.prn"), 0640u);
}

TEST(OutputPaths, FifosAndSocketsAreWrittenThrough) {
    const std::string dir = scratchDirectory("output-through");
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    fs::create_symlink("fifo", dir + "/fifo-link");
    const struct {
        std::string output;
        std::string node;
        bool socket;
    } cases[] = {
        {dir + "/fifo", dir + "/fifo", false},
        {dir + "/fifo-link", dir + "/fifo", false},
        {dir + "/socket", dir + "/socket", true},
    };
    for (const auto& c : cases) {
        // The reading end exists before the command starts: a non-blocking open of a FIFO for
        // reading succeeds without a writer, whereas a writer would wait for a reader.
        const int fd =
            c.socket ? listeningSocket(c.node) : ::open(c.node.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0) << c.node;
        const mode_t kind = kindOf(c.node);
        // Reading starts before the job, which could otherwise stall once the pipe or socket
        // buffer is full.
        Collector collector(fd, c.socket);
        const auto run = runPinprint(std::string("draw ") + kScript + " -o " + c.output);
        const std::string received = collector.finish();
        ::close(fd);
        EXPECT_EQ(run.exitCode, 0) << c.output << "\n" << run.err;
        EXPECT_TRUE(received == referenceStream())
            << c.output << ": " << received.size() << " bytes";
        EXPECT_EQ(kindOf(c.node), kind) << c.output << " is still what it was";
    }
}

TEST(OutputPaths, CharacterDevicesAreWrittenThrough) {
    if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
    const std::string dir = scratchDirectory("output-device");
    const std::string node = dir + "/null";
    ASSERT_EQ(::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    for (const std::string option : {"-o", "--device"}) {
        const auto run = runPinprint(std::string("draw ") + kScript + " " + option + " " + node);
        EXPECT_EQ(run.exitCode, 0) << option << "\n" << run.err;
        EXPECT_EQ(kindOf(node), S_IFCHR) << option;
    }
    // The node must be the folder's only entry, so no temporary was left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(OutputPaths, FoldersAreRefusedBeforeTheJob) {
    const std::string dir = scratchDirectory("output-folder");
    fs::create_directory(dir + "/folder");
    fs::create_directory_symlink("folder", dir + "/folder-link");
    for (const std::string name : {"folder", "folder-link"}) {
        // The module path is wrong on purpose: a job that started would fail on it instead.
        const auto run =
            testing_support::runShell("PINPRINT_MODULE=/nonexistent $PINPRINT draw " +
                                      std::string(kScript) + " -o " + dir + "/" + name);
        EXPECT_EQ(run.exitCode, 2) << name;
        // Comparing the whole of stderr also rules out a module error before or after the refusal.
        EXPECT_EQ(run.err, "pinprint: " + dir + "/" + name +
                               ": is a folder; name a file to write the output to\n");
        EXPECT_TRUE(fs::is_empty(dir + "/folder"));
    }
}

TEST(OutputPaths, DeviceThatIsARegularFileIsWrittenFromItsStart) {
    const std::string dir = scratchDirectory("output-device-file");
    // Longer than the stream by 5000 bytes whatever its size, so the comparison fails if the old
    // tail survives or the new bytes are appended.
    writeFile(dir + "/printer", std::string(referenceStream().size() + 5000, 'x'));
    const auto run = runPinprint(std::string("draw ") + kScript + " --device " + dir + "/printer");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(readFile(dir + "/printer") == referenceStream());
}

}  // namespace
