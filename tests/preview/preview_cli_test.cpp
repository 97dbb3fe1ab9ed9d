// pinprint preview as users run it: page files and their names, exit codes, one-line errors
// and warnings, and outputs left as they were when a run fails.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/preview/stream_bytes.hpp"
#include "tests/support/cli_runner.hpp"

namespace {

using namespace preview_test;
using testing_support::readFile;
using testing_support::runPinprint;
using testing_support::scratchDirectory;
using testing_support::writeFile;

namespace fs = std::filesystem;

constexpr int ESC = 0x1B;

// Copies by range and not through a C string, because streams contain zero bytes that would cut
// the text short.
std::string asString(const Bytes& stream) {
    return std::string(stream.begin(), stream.end());
}

// Directory order is unspecified, so the names are sorted to compare with a fixed list. Anything a
// run leaves behind shows up here too.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PreviewCommand, OnePageIsOutItselfSeveralAreNumberedAndPageNPicksOne) {
    const std::string dir = scratchDirectory("preview-cli-pages");
    // The form feed at the end opens no second page, so the picture keeps the name given with -o.
    writeFile(dir + "/one.prn", asString(topDot() + bytes({0x0C})));
    writeFile(dir + "/three.prn", asString(topDot() + bytes({0x0C}) + topDot() + bytes({0x0C}) +
                                           bytes({ESC, 'J', 10}) + topDot()));
    auto run = runPinprint("preview " + dir + "/one.prn -o " + dir + "/one.png");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    run = runPinprint("preview " + dir + "/three.prn -o " + dir + "/three.pbm");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    run = runPinprint("preview " + dir + "/three.prn --page 3 -o " + dir + "/third.pbm");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // No three.pbm appears: with several pages the given name serves only as a pattern. Picking
    // one page with --page writes to the name as given, without a number.
    EXPECT_EQ(filesIn(dir),
              (std::vector<std::string>{"one.png", "one.prn", "third.pbm", "three-1.pbm",
                                        "three-2.pbm", "three-3.pbm", "three.prn"}));
    // Page 3 is 11 rows tall (10 feed rows, then its dot), 1440 wide (8 inches at 180 dpi).
    const std::string third = readFile(dir + "/third.pbm");
    const std::string header = "P4\n1440 11\n";
    // 1440 dots packed eight to a byte make 180 bytes a row, for 11 rows.
    ASSERT_EQ(third.size(), header.size() + 11 * 180);
    EXPECT_EQ(third.substr(0, header.size()), header);
    // Ten blank rows come first, so the dot is in the byte 1800 past the header. The leftmost dot
    // of a byte is its highest bit, hence 0x80.
    EXPECT_EQ(third[header.size() + 10 * 180], '\x80');
    EXPECT_EQ(third, readFile(dir + "/three-3.pbm"));
}

TEST(PreviewCommand, TheProfileOrTheResolutionChoosesTheGrid) {
    const std::string dir = scratchDirectory("preview-cli-grid");
    // ESC J 24 then a dot: 24/180 inch on 24-pin printers, 24/216 on 9-pin ones.
    writeFile(dir + "/in.prn", asString(bytes({ESC, 'J', 24}) + topDot(0)));
    // The widths are 8 inches at the horizontal resolution, such as 960 at 120 dpi. The heights
    // are the feed in rows plus one for the dot: 24/180 inch is 24 rows at 180 dpi and 48 at 360,
    // while 24/216 inch is 8 rows at 72 dpi and 24 at 216. The lq-360 profile gives 25 rows, as
    // its vertical grid is still 180 dpi.
    const struct {
        std::string options;
        std::string header;
    } cases[] = {
        {"", "P4\n1440 25\n"},  // lq-180, the default
        {"--profile fx-120", "P4\n960 9\n"},
        {"--profile profiles/lq-360.toml", "P4\n2880 25\n"},
        {"--resolution 360,360 --pins 24", "P4\n2880 49\n"},
        {"--resolution 60,216 --pins 9", "P4\n480 25\n"},
    };
    for (const auto& c : cases) {
        const auto run =
            runPinprint("preview " + dir + "/in.prn " + c.options + " -o " + dir + "/out.pbm");
        // Every case writes the same out.pbm, so a failed run has to stop the test before the
        // picture of the case before it is read as its own.
        ASSERT_EQ(run.exitCode, 0) << c.options << ": " << run.err;
        EXPECT_EQ(readFile(dir + "/out.pbm").substr(0, c.header.size()), c.header) << c.options;
    }
}

TEST(PreviewCommand, BadInputIsOneLineAndExitCodeTwoAndLeavesTheOutputAsItWas) {
    const std::string dir = scratchDirectory("preview-cli-bad");
    writeFile(dir + "/in.prn", asString(topDot()));
    writeFile(dir + "/empty.prn", asString(bytes({ESC, '@'})));
    // Each command moves the paper down by 0x7FFF = 32,767 units, the largest positive 16-bit
    // step. After 400 of them the dot lies 13,106,800 units down, and the run has to be refused
    // with the byte named.
    writeFile(dir + "/far.prn", [] {
        Bytes far;
        for (int i = 0; i < 400; ++i) far = far + bytes({ESC, '(', 'v', 2, 0, 0xFF, 0x7F});
        return asString(far + topDot());
    }());
    // A readable profile with one number where the resolution needs two, so the error must come
    // from checking the value.
    writeFile(dir + "/bad.toml", "resolution = [180]\npins = 24\n");
    // Not streams, whatever ESC bytes follow their first bytes.
    writeFile(dir + "/photo.jpg", "\xFF\xD8\xFF\xE0" + asString(topDot()));
    writeFile(dir + "/notes.txt", "Dear Sir,\n\tthe ESC key is broken.\n");
    // Known contents at the path most cases name as their output, so that a failing run which
    // truncates or replaces the file is caught.
    writeFile(dir + "/keep.png", "keep me");
    const std::string in = dir + "/in.prn";
    const std::string out = " -o " + dir + "/keep.png";
    // Each error is matched as a prefix, and those ending in a newline fix the whole line. The
    // length 18000.5 is half a dot over 100 inches, which are 18,000 dots at 180 dpi. The count of
    // 34 bytes is the full length of notes.txt, shorter than the stretch searched for an ESC. The
    // last case reads standard input, which the message calls "-".
    const struct {
        std::string arguments;
        std::string error;  // the start of the one line
    } cases[] = {
        {"preview " + in, "pinprint: --output is required"},
        {"preview " + dir + "/none.prn" + out,
         "pinprint: " + dir + "/none.prn: cannot read the stream: No such file or directory"},
        {"preview " + dir + out, "pinprint: " + dir + ": cannot read the stream: is a folder"},
        {"preview " + in + " -o " + dir + "/out.gif",
         "pinprint: " + dir + "/out.gif: the picture's name must end in .png, .pbm or .ppm"},
        {"preview " + in + " --profile nonesuch" + out,
         "pinprint: nonesuch: no bundled profile has that name"},
        {"preview " + in + " --profile lq-36" + out,
         "pinprint: lq-36: no bundled profile has that name; did you mean lq-360?"},
        {"preview " + in + " --profile " + dir + "/bad.toml" + out,
         "pinprint: " + dir + "/bad.toml: resolution must be two numbers"},
        {"preview " + in + " --resolution 180,180" + out, "pinprint: --resolution requires --pins"},
        {"preview " + in + " --resolution 180,180 --pins 24 --profile lq-180" + out,
         "pinprint: --profile excludes --resolution"},
        {"preview " + in + " --plane green" + out, "pinprint: --plane: green not in"},
        {"preview " + in + " --page-length 11ft" + out,
         "pinprint: --page-length 11ft: expected a length such as 11in, 297mm, 70mm or 1980 "
         "(dots)\n"},
        {"preview " + in + " --page-length 18000.5" + out,
         "pinprint: --page-length 18000.5: more than 100in at 180 dots an inch\n"},
        {"preview " + in + " --page-length 0.1" + out,
         "pinprint: --page-length 0.1: the page length is shorter than a dot\n"},
        {"preview " + in + " --page 2" + out,
         "pinprint: " + in + ": --page 2, but the stream holds 1 page"},
        {"preview " + dir + "/empty.prn" + out,
         "pinprint: " + dir + "/empty.prn: the stream prints nothing"},
        {"preview " + dir + "/far.prn" + out, "pinprint: " + dir + "/far.prn: byte "},
        {"preview " + dir + "/photo.jpg" + out,
         "pinprint: " + dir +
             "/photo.jpg: a JPEG picture, not an ESC/P print stream; print it with pinprint "
             "print\n"},
        {"preview " + dir + "/notes.txt" + out,
         "pinprint: " + dir +
             "/notes.txt: text with no ESC in its first 34 bytes, not an ESC/P print stream; "
             "print it with pinprint text\n"},
        {"preview - < " + dir + "/photo.jpg" + out,
         "pinprint: -: a JPEG picture, not an ESC/P print stream"},
    };
    for (const auto& c : cases) {
        const auto run = runPinprint(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << c.arguments << "\n" << run.err;
        // Exactly one newline, the one ending the message, so usage text or a second error would
        // fail here.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(readFile(dir + "/keep.png"), "keep me");
    }
    // Listed after all the cases, so it also shows that the refused .gif name created no file.
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"bad.toml", "empty.prn", "far.prn", "in.prn",
                                                      "keep.png", "notes.txt", "photo.jpg"}))
        << "no temporary file is left behind";
}

TEST(PreviewCommand, TextIsAStreamOnlyWithAnEscapeInItsFirst4096Bytes) {
    const std::string dir = scratchDirectory("preview-cli-text");
    const Bytes stream = bytes({ESC, '@'}) + topDot();
    // With 4095 letters in front, the ESC is byte 4096, the last one that counts. One letter more,
    // in beyond.prn, and the same stream is taken for text.
    writeFile(dir + "/inside.prn", std::string(4095, 'a') + asString(stream));
    writeFile(dir + "/beyond.prn", std::string(4096, 'a') + asString(stream));
    auto run = runPinprint("preview " + dir + "/inside.prn -o " + dir + "/inside.pbm");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    run = runPinprint("preview " + dir + "/beyond.prn -o " + dir + "/beyond.pbm");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("text with no ESC in its first 4096 bytes"), std::string::npos)
        << run.err;
    // Paper motion alone is no text: a form feed is a blank page.
    writeFile(dir + "/feed.prn", "\r\n\f");
    run = runPinprint("preview " + dir + "/feed.prn -o " + dir + "/feed.pbm");
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

TEST(PreviewCommand, CutsContinuousFormsWherePrintEndedTheirPages) {
    // 70 mm is 496.06 units of 1/180 in: print ends label k at round(k x 496.06) units, and
    // the preview cut there must put every label's dot on the top row of a page of its own.
    const std::string dir = scratchDirectory("preview-cli-forms");
    std::string labels;
    const std::string dot = "P1 8 1 1 0 0 0 0 0 0 0\n";
    // One file holding 40 pictures in a row, each 8 dots wide and 1 high with its first dot black.
    // Forty are needed to show drift: cutting at a whole 496 rows instead of 496.06 would be off
    // by about 2.5 rows at the last label, but by far less than one at the second.
    for (int i = 0; i < 40; ++i) labels += dot;
    writeFile(dir + "/labels.pbm", labels);
    // Both take the same lengths: 21cm, and 1980 dots of lq-180's 180 an inch (11 in).
    for (const char* length : {"70mm", "297mm", "21cm", "1980"}) {
        // At scale 1 a pixel becomes one dot, so the label's first pixel can be looked up as a
        // single bit below. Both commands must get the same length, or the cuts would not meet the
        // label tops.
        auto run = runPinprint("print " + dir + "/labels.pbm --scale 1 --page-length " + length +
                               " -o " + dir + "/labels.prn");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Pages from the length before would otherwise be counted, or read in place of pages this
        // run failed to write.
        fs::remove_all(dir + "/pages");
        fs::create_directory(dir + "/pages");
        run = runPinprint("preview " + dir + "/labels.prn --page-length " + length + " -o " + dir +
                          "/pages/label.pbm");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_EQ(filesIn(dir + "/pages").size(), 40u) << length;
        for (int page = 1; page <= 40; ++page) {
            const std::string picture =
                readFile(dir + "/pages/label-" + std::to_string(page) + ".pbm");
            // Searching from index 3 skips the newline after "P4" and finds the one ending the
            // size line. The byte after it holds the first eight dots of the top row.
            const std::size_t pixels = picture.find('\n', 3) + 1;  // after "P4\nW H\n"
            EXPECT_EQ(picture[pixels], '\x80') << length << " page " << page;
        }
    }
}

TEST(PreviewCommand, WarningsNameTheFileAndByteAndThePictureIsStillWritten) {
    const std::string dir = scratchDirectory("preview-cli-warn");
    // The ESC * announces 5 columns of three bytes, 15 in all, and the stream stops after one. The
    // dot before both faulty commands is what the picture still has to show.
    writeFile(dir + "/in.prn", asString(topDot() + bytes({ESC, 0x8F, ESC, '*', 39, 5, 0, 1})));
    const auto run = runPinprint("preview " + dir + "/in.prn -o " + dir + "/out.png");
    EXPECT_EQ(run.exitCode, 0);
    // The full text is compared, so the order of the warnings counts and a third one would fail.
    // Positions count from 0: the first dot fills bytes 0 to 7, the unknown command bytes 8 and 9,
    // and ESC * starts at 10.
    EXPECT_EQ(run.err, "pinprint: warning: " + dir +
                           "/in.prn: byte 8: unknown command ESC 0x8F skipped (and any later "
                           "one)\npinprint: warning: " +
                           dir +
                           "/in.prn: byte 10: the stream ends inside ESC *; the picture shows "
                           "what came before it\n");
    // A PNG file starts with a byte that is not text, followed by these three letters.
    EXPECT_EQ(readFile(dir + "/out.png").substr(1, 3), "PNG");
}

}  // namespace
