// pinprint print and bad input: every fault is one line naming the file (and picture) with
// exit 2, and leaves an existing output as it was; with --device every file is checked
// before the printer gets a byte, and a fault found later counts the pages it already has.
// A printer that stalls gets the whole stream, in order.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/cli_runner.hpp"
#include "tests/support/image_writers.hpp"

namespace {

using testing_support::readFile;
using testing_support::runPinprintIn;
using testing_support::scratchDirectory;
using testing_support::writeFile;

// A folder of good and bad inputs.
std::string inputs(const std::string& name) {
    // The folder must start out empty: the first test counts its entries at the end, and the copy
    // of locked.pdf below throws when its target already exists.
    const std::string dir = scratchDirectory(name);
    // The width of 64 matters to the --scale 30 case: 64 * 30 = 1920 dots, more than the 1440 that
    // lq-180 can print.
    const std::vector<std::uint8_t> dots(64 * 64, 1);
    writeFile(dir + "/good.pbm", testing_support::pbmFile(64, 64, dots));
    testing_support::PngDrawing png;
    png.width = png.height = 200;
    // The samples step by 13 and wrap at 256 (0, 13, ... 247, 4), so the picture is not one flat
    // tone.
    for (int i = 0; i < 200 * 200; ++i)
        png.samples.push_back(static_cast<std::uint16_t>(i * 13 % 256));
    const std::string whole = testing_support::pngFile(png);
    // Half the file keeps the PNG signature at its start, so the input is recognised as a PNG and
    // the fault shows only when it is read on.
    writeFile(dir + "/cut.png", whole.substr(0, whole.size() / 2));
    testing_support::JpegDrawing jpeg;
    jpeg.width = jpeg.height = 64;
    jpeg.components = 3;
    for (int i = 0; i < 64 * 64 * 3; ++i) jpeg.samples.push_back(static_cast<std::uint8_t>(i * 7));
    const std::string jpg = testing_support::jpegFile(jpeg);
    writeFile(dir + "/cut.jpg", jpg.substr(0, jpg.size() / 2));
    writeFile(dir + "/empty", "");
    writeFile(dir + "/notes.txt", "not a picture");
    // A well-formed header with a width of zero, so the refusal is about the size and not about
    // the syntax.
    writeFile(dir + "/zero.pbm", "P4 0 5\n");
    // 70000 breaks the limit of 65535 a side while 70000 x 1 stays far below the limit on pixels.
    // No pixel data follows, so the header alone must bring the refusal.
    writeFile(dir + "/huge.pbm", "P4 70000 1\n");
    // A whole 8 x 1 image and then a header that ends after its width: the message has to count
    // images and name the second.
    writeFile(dir + "/second-bad.pbm",
              testing_support::pbmFile(8, 1, std::vector<std::uint8_t>(8, 1)) + "P4 8");
    // The %PDF header makes this a PDF to the format check, so it is reported as corrupt and not
    // as an unknown kind of file.
    writeFile(dir + "/corrupt.pdf", "%PDF-1.4\nthis is no document");
    writeFile(dir + "/one-page.pdf", testing_support::pdfFile(72, 72, {""}));
    std::filesystem::copy_file(
        std::string(PINPRINT_SOURCE_DIR) + "/tests/inputs/image_file/locked-with-password.pdf",
        dir + "/locked.pdf");
    std::string profile =
        readFile(std::string(PINPRINT_SOURCE_DIR) + "/profiles/lq-180-colour.toml");
    // "planes = 4" is 10 characters long, the count replaced. If the profile no longer holds that
    // text, find returns npos and replace throws, so the test cannot go on with four planes by
    // mistake.
    profile.replace(profile.find("planes = 4"), 10, "planes = 2");
    writeFile(dir + "/two-planes.toml", profile);
    return dir;
}

// The commands run inside the folder, so the messages carry bare file names and can be compared as
// a whole.
TEST(PrintErrors, EveryBadInputIsOneLineAndTheOutputStaysAsItWas) {
    const std::string dir = inputs("print-bad-input");
    // The arguments go between "print " and " -o out.prn", so a case can hold files, options or a
    // redirection of standard input.
    const struct {
        std::string arguments;
        std::string error;  // after "pinprint: "
    } cases[] = {
        {"missing.png", "missing.png: No such file or directory"},
        {"good.pbm .", ".: Is a directory"},
        {"empty", "empty: the file is empty"},
        {"notes.txt", "notes.txt: not a PNG, JPEG, Netpbm or PDF file"},
        {"good.pbm cut.png", "cut.png: the PNG file is cut short"},
        {"cut.jpg", "cut.jpg: the JPEG file is cut short"},
        {"zero.pbm", "zero.pbm: image 1: the image has no pixels (0 x 5)"},
        {"huge.pbm",
         "huge.pbm: image 1: the image is 70000 x 1 pixels, larger than the limit of 65535 a side "
         "and 1073741824 pixels"},
        {"second-bad.pbm",
         "second-bad.pbm: image 2: the Netpbm header has no valid width and height"},
        {"locked.pdf", "locked.pdf: the PDF is locked with a password"},
        {"one-page.pdf --pages 2", "one-page.pdf: --pages asks for page 2 of a PDF with 1 page"},
        {"good.pbm --profile two-planes.toml",
         "two-planes.toml: print needs a profile of one or four colour planes; this one has 2"},
        {"good.pbm --scale 30",
         "good.pbm: image 1: at --scale 30 the image is 1920 dots wide, more than the printable "
         "1440"},
        {"good.pbm --dither dots", "--dither dots: choose fs, ordered or threshold"},
        {"good.pbm --scaling stretch", "--scaling stretch: choose auto, fit, fill or none"},
        {"good.pbm --scale 1 --scaling fit", "--scale excludes --scaling (see --help)"},
        {"good.pbm --page-length 0mm",
         "--page-length 0mm: the length must be above 0 and at most 100in"},
        // One pass of lq-180 feeds 24/180 in, 3.3867mm: a page holds at least one.
        {"good.pbm --page-length 3.386mm",
         "--page-length 3.386mm is shorter than one pass of lq-180 (3.387mm)"},
        {"good.pbm --page-length 2mm --profile fx-60",
         "--page-length 2mm is shorter than one pass of fx-60 (2.823mm)"},
        // Dots of the profile's grid: fx-60's 72 an inch, no more than 100 in.
        {"good.pbm --page-length 7200.001 --profile fx-60",
         "--page-length 7200.001: more than 100in at 72 dots an inch"},
        {"good.pbm --pages 3-1", "--pages 3-1: a range ends before it starts or has no valid end"},
        {"good.pbm --gamma 10.5", "--gamma 10.5: give a number from 0.1 to 10"},
        {"good.pbm --scale 0.009", "--scale 0.009: give dots a picture pixel from 0.01 to 100"},
        {"good.pbm --dpi 0", "--dpi 0: give dots per inch from 1 to 100000, or file"},
        {"- - < good.pbm", "FILE: - (standard input) can be given only once"},
        {"--copies 2 - < good.pbm",
         "copies 2: - (standard input) can be read only once; give a file"},
        {"good.pbm --copies 10000", "--copies 10000: give a whole number from 1 to 9999"},
    };
    for (const auto& c : cases) {
        // Written anew for each case, so one that damages the output does not make the cases after
        // it fail too.
        writeFile(dir + "/out.prn", "keep me");
        const auto run = runPinprintIn(dir, "", "print " + c.arguments + " -o out.prn");
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        // Comparing all of stderr also proves that nothing but this one line was said.
        EXPECT_EQ(run.err, "pinprint: " + c.error + "\n") << c.arguments;
        EXPECT_EQ(readFile(dir + "/out.prn"), "keep me") << c.arguments;
    }
    // Kept out of the table because only the start of its message is fixed. The output does not
    // exist beforehand, which tests the other half of the rule: a failed job creates none.
    const auto corrupt = runPinprintIn(dir, "", "print corrupt.pdf -o new.prn");
    EXPECT_EQ(corrupt.exitCode, 2);
    // rfind with position 0 can match only at the very start, so this asks whether the message
    // begins with the text.
    EXPECT_EQ(corrupt.err.rfind("pinprint: corrupt.pdf: corrupt PDF", 0), 0u) << corrupt.err;
    EXPECT_EQ(std::count(corrupt.err.begin(), corrupt.err.end(), '\n'), 1);
    EXPECT_FALSE(std::filesystem::exists(dir + "/new.prn"));
    // The twelve files that inputs() makes and out.prn. A new input there needs a new count here.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 13)
        << "no temporary file is left behind";
}

TEST(PrintErrors, APrinterGetsNothingUntilEveryFileIsCheckedAndHearsOfLaterFaults) {
    const std::string dir = inputs("print-device-faults");
    writeFile(dir + "/printer", "untouched");
    // The good picture comes first: a job that checked each file only on reaching it would have
    // sent a page before it met the missing one.
    const auto early = runPinprintIn(dir, "", "print good.pbm missing.png --device printer");
    EXPECT_EQ(early.exitCode, 2);
    EXPECT_EQ(early.err, "pinprint: missing.png: No such file or directory\n");
    EXPECT_EQ(readFile(dir + "/printer"), "untouched");

    // The reference for the comparison at the end. It must succeed, since an empty alone.prn would
    // match the start of anything.
    ASSERT_EQ(runPinprintIn(dir, "", "print good.pbm -o alone.prn").exitCode, 0);
    // cut.png exists and begins as a PNG should, so it gets through the check made up front and
    // fails only once good.pbm has been sent.
    const auto later = runPinprintIn(dir, "", "print good.pbm cut.png --device printer");
    EXPECT_EQ(later.exitCode, 2);
    EXPECT_EQ(
        later.err,
        "pinprint: cut.png: the PNG file is cut short (1 page went to the printer before it)\n");
    const std::string alone = readFile(dir + "/alone.prn");
    // Only the start is compared: the first page must be there in full, and this test leaves open
    // what the job sends after it.
    EXPECT_EQ(readFile(dir + "/printer").substr(0, alone.size()), alone);
}

TEST(PrintErrors, AStallingPrinterGetsTheWholeStreamInOrder) {
    const std::string dir = inputs("print-stalling");
    testing_support::PngDrawing photo;
    photo.width = 300;
    photo.height = 200;
    // Colour type 2 is RGB in PNG, three samples a pixel: 300 * 200 * 3 = 180,000 in all.
    photo.colourType = 2;
    for (int i = 0; i < 300 * 200 * 3; ++i)
        photo.samples.push_back(static_cast<std::uint16_t>(i * 31 % 256));
    writeFile(dir + "/photo.png", testing_support::pngFile(photo));
    ASSERT_EQ(runPinprintIn(dir, "", "print photo.png -o expected.prn").exitCode, 0);
    const std::string expected = readFile(dir + "/expected.prn");
    // The stream has to be far longer than the 20,000 bytes read before the stall, or the stall
    // would come too late to hold up the job.
    ASSERT_GT(expected.size(), 100'000u);

    const std::string fifo = dir + "/printer";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Without O_NONBLOCK this open would wait for a writer, and the job that writes is started
    // only further down.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The call returns the capacity really set. Linux gives a pipe 64 KiB by default, which would
    // take in much of the stream before the job had to wait.
    ASSERT_EQ(::fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
    std::atomic<bool> done{false};
    testing_support::CommandResult run{};
    // The thread writes run and this one reads it only after join, so run needs no lock; done is
    // atomic because the loop reads it meanwhile.
    std::thread job([&] {
        run = runPinprintIn(dir, "", "print photo.png --device printer --timeout 20");
        done = true;
    });
    // Take a little, stall for longer than the job's first pauses (the pipe holds 4 KiB, the
    // stream over 100 KB), then read on to the end.
    std::string received;
    char buffer[65536];
    bool stalled = false;
    for (;;) {
        if (!stalled && received.size() > 20'000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            stalled = true;
        }
        // Nothing read is not yet the end: read gives 0 while no writer has the FIFO open, before
        // the job opens it as well as after, and -1 when a writer has it open but it is empty.
        const ssize_t got = ::read(reader, buffer, sizeof buffer);
        if (got > 0) {
            received.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (done && got <= 0) break;
        // The limit of 10 ms brings the loop back to look at done even when no byte arrives.
        pollfd wait{reader, POLLIN, 0};
        ::poll(&wait, 1, 10);
    }
    // No ASSERT may stand between the start of the thread and this join: it would return with the
    // thread still joinable, and its destructor would then end the whole test program.
    job.join();
    ::close(reader);
    EXPECT_TRUE(stalled);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The sizes come first for a readable failure; the contents are compared inside EXPECT_TRUE so
    // that a mismatch does not print both streams.
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected) << "the stream arrives whole and in order";
}

}  // namespace
