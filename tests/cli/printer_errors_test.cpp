// A printer or output that fails: errors that waiting cannot mend end the job at once with
// one line, a reader that goes away is reported and does not kill the command, and
// --timeout bounds every wait. Every file and node is the test's own.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/cli_runner.hpp"

namespace {

using testing_support::readFile;
using testing_support::runPinprint;
using testing_support::runShell;
using testing_support::scratchDirectory;
using testing_support::writeFile;

bool oneLine(const std::string& text) {
    return !text.empty() && text.find('\n') == text.size() - 1;
}

TEST(PrinterErrors, WriteErrorsThatWaitingCannotMendEndTheJobAtOnce) {
    const std::string dir = scratchDirectory("printer-errors");
    writeFile(dir + "/read-only", "");
    struct Case {
        std::string script;
        std::string error;
    };
    std::vector<Case> cases = {
        {"$PINPRINT draw examples/hello.draw -o - 1<" + dir + "/read-only",
         "pinprint: cannot write the output: Bad file descriptor; gave up on page 1, 0 pages "
         "sent completely\n"},
        {"$PINPRINT text examples/letter.txt -o - 1<" + dir + "/read-only",
         "pinprint: cannot write the output: Bad file descriptor; gave up at "
         "examples/letter.txt:"},
        // A file size limit: writes past it fail with EFBIG (SIGXFSZ ignored).
        {"ulimit -f 4 && trap '' XFSZ && $PINPRINT draw examples/hello.draw -o - > " + dir +
             "/limited",
         "pinprint: cannot write the output: File too large; gave up on page 1"},
    };
    if (::geteuid() == 0) {
        const std::string full = dir + "/full";
        ASSERT_EQ(::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
        for (const std::string& output : {"-o - > " + full, "-o " + full, "--device " + full}) {
            cases.push_back({"$PINPRINT draw examples/hello.draw " + output,
                             "pinprint: cannot write the output: No space left on device; gave "
                             "up on page 1, 0 pages sent completely\n"});
        }
    }
    for (const Case& c : cases) {
        const auto run = runShell(c.script);
        EXPECT_EQ(run.exitCode, 3) << c.script;
        EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << c.script << "\n" << run.err;
        EXPECT_TRUE(oneLine(run.err)) << run.err;
    }
}

TEST(PrinterErrors, AReaderThatGoesAwayIsOneLineAndExit3) {
    const std::string dir = scratchDirectory("printer-reader-gone");
    const auto run = runShell("{ $PINPRINT draw examples/test-chart.draw -o -; echo $? > " + dir +
                              "/status; } | head -c 10 > " + dir + "/head");
    EXPECT_EQ(readFile(dir + "/status"), "3\n");
    EXPECT_EQ(run.err,
              "pinprint: cannot write the output: the reader closed it; gave up on page 1, 0 "
              "pages sent completely\n");
}

TEST(PrinterErrors, TimeoutBoundsEveryWaitAndShowsFractions) {
    const std::string dir = scratchDirectory("printer-timeout");
    const std::string fifo = dir + "/printer";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A printer that is there but takes nothing once its buffer is full. The buffer of one
    // page is smaller than a pass's columns, so the job's first wait is for a partly taken
    // send.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(::fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
    for (const char* timeout : {"0.25", "0"}) {
        const auto run =
            runPinprint("draw examples/test-chart.draw --device " + fifo + " --timeout " + timeout);
        EXPECT_EQ(run.exitCode, 3) << timeout;
        EXPECT_EQ(run.err,
                  std::string("pinprint: cannot write the output: the printer took part of "
                              "the data and then nothing for ") +
                      timeout + " s; gave up on page 1, 0 pages sent completely\n");
        EXPECT_TRUE(oneLine(run.err)) << run.err;
        char buffer[65536];
        while (::read(reader, buffer, sizeof buffer) > 0) {
        }
    }
    ::close(reader);
}

TEST(PrinterErrors, NonFiniteSecondsAndRatesAreRefused) {
    const std::string dir = scratchDirectory("printer-non-finite");
    for (const std::string option :
         {"--timeout nan", "--timeout inf", "--timeout -nan", "--simulate-send-failures nan"}) {
        const auto run = runPinprint("draw examples/hello.draw -o " + dir + "/x.prn " + option);
        EXPECT_EQ(run.exitCode, 2) << option;
        EXPECT_EQ(run.err.rfind("pinprint: " + option.substr(0, option.find(' ')) + ": ", 0), 0u)
            << run.err;
        EXPECT_TRUE(oneLine(run.err)) << run.err;
    }
}

}  // namespace
