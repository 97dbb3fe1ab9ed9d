// The text of a text job, read whole within its limit: from a file, standard input or an open
// descriptor, a file or a pipe exactly at the limit taken and one byte over refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "host/runtime/whole_file.hpp"
#include "host/text/text_input.hpp"
#include "tests/support/cli_runner.hpp"

namespace {

using testing_support::scratchDirectory;
using testing_support::writeFile;

TEST(TextInput, TheLimitHoldsForFilesAndPipesAlike) {
    const std::string dir = scratchDirectory("text-input-limit");
    constexpr std::uint64_t kLimit = 100'000;  // more than one read of 64 KiB
    for (const std::uint64_t size : {kLimit, kLimit + 1}) {
        const std::string path = dir + "/text";
        writeFile(path, std::string(size, 'x'));
        std::string bytes, reason;
        EXPECT_EQ(host::readWholeFile(path, &bytes, &reason, kLimit), size == kLimit) << size;
        EXPECT_EQ(bytes.size(), size == kLimit ? size : 0) << size;

        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        std::thread writer([&] {
            const std::string data(size, 'y');
            for (std::size_t at = 0; at < data.size();) {
                const ssize_t put = ::write(ends[1], data.data() + at, data.size() - at);
                if (put <= 0) break;
                at += static_cast<std::size_t>(put);
            }
            ::close(ends[1]);
        });
        reason.clear();
        const bool read = host::readWholeDescriptor(ends[0], &bytes, &reason, kLimit);
        ::close(ends[0]);
        writer.join();
        EXPECT_EQ(read, size == kLimit) << size;
        if (!read) {
            EXPECT_EQ(reason, "it holds more than 100000 bytes, the limit");
        }
    }
}

TEST(TextInput, NamedInEveryMessage) {
    const std::string dir = scratchDirectory("text-input-names");
    writeFile(dir + "/in.txt", "some text\n");
    std::string text, error;
    ASSERT_TRUE(host::readTextInput(dir + "/in.txt", -1, &text, &error)) << error;
    EXPECT_EQ(text, "some text\n");
    // A descriptor is read from where it stands and named as the caller says.
    const int fd = ::open((dir + "/in.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 5, SEEK_SET), 5);
    ASSERT_TRUE(host::readTextInput("the job's text", fd, &text, &error)) << error;
    EXPECT_EQ(text, "text\n");
    ::close(fd);
    EXPECT_FALSE(host::readTextInput(dir + "/none.txt", -1, &text, &error));
    EXPECT_EQ(error, dir + "/none.txt: cannot read the text: No such file or directory");
    EXPECT_FALSE(host::readTextInput("the job's text", 9999, &text, &error));
    EXPECT_EQ(error, "the job's text: cannot read the text: Bad file descriptor");
}

}  // namespace
