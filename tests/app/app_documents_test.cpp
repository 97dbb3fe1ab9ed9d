// Documents a client sends the printer application, end to end through a private server:
// text, pictures and PDFs print exactly as the pinprint command prints them, whatever
// format the client names (application/octet-stream among them); damaged documents and
// documents beyond the limits abort their own job with one line, and the printer goes on
// with the next.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/app/app_server.hpp"
#include "tests/app/raster_files.hpp"
#include "tests/support/image_writers.hpp"

namespace testing_support {
namespace {

std::string touch(const std::string& path) {
    writeFile(path, "");
    return "file://" + path;
}

// A grey gradient with some noise, so that its compressed data is long enough to damage.
PngDrawing gradientPng() {
    PngDrawing png;
    png.width = 300;
    png.height = 200;
    for (std::uint32_t y = 0; y < png.height; ++y) {
        for (std::uint32_t x = 0; x < png.width; ++x) {
            png.samples.push_back(static_cast<std::uint16_t>((x * 7 + y * 3 + x * y % 13) % 256));
        }
    }
    return png;
}

JpegDrawing gradientJpeg() {
    JpegDrawing jpeg;
    jpeg.width = 300;
    jpeg.height = 200;
    for (std::uint32_t y = 0; y < jpeg.height; ++y) {
        for (std::uint32_t x = 0; x < jpeg.width; ++x) {
            jpeg.samples.push_back(static_cast<std::uint8_t>((x + 2 * y) % 256));
        }
    }
    return jpeg;
}

// Overwrites `count` bytes from `offset` on after the first `marker` in `file`.
std::string damaged(std::string file, const std::string& marker, std::size_t offset,
                    std::size_t count, char value) {
    const std::size_t at = file.find(marker) + marker.size() + offset;
    file.replace(at, count, std::string(count, value));
    return file;
}

TEST(AppDocuments, EveryFormatPrintsAsThePinprintCommandPrintsIt) {
    AppServer server("documents");
    ASSERT_TRUE(server.started()) << server.log();
    const std::string dir = server.folder();
    writeFile(dir + "/picture.png", pngFile(gradientPng()));
    writeFile(dir + "/picture.jpg", jpegFile(gradientJpeg()));
    writeFile(dir + "/three.pdf",
              pdfFile(288, 144,
                      {"0 g 10 10 50 50 re f", "0 g 100 10 50 100 re f", "0 g 200 10 50 20 re f"}));
    const std::string letter = std::string(PINPRINT_SOURCE_DIR) + "/examples/letter.txt";
    writeFile(dir + "/letter.txt", readFile(letter));

    struct Case {
        const char* name;
        std::string file;
        const char* format;      // empty: by the file's extension
        const char* attributes;  // ipptool ATTR lines
        std::string command;     // the pinprint command that prints the same
    };
    const std::vector<Case> cases = {
        {"text-plain", dir + "/letter.txt", "", "", "text " + quoted(letter)},
        {"text-octet", dir + "/letter.txt", "application/octet-stream", "",
         "text " + quoted(letter)},
        // Draft quality (3) is for a PDF's text: a text prints in the printer's fonts anyway.
        {"text-copies", dir + "/letter.txt", "", "ATTR integer copies 2\nATTR enum print-quality 3",
         "text --copies 2 " + quoted(letter)},
        {"png", dir + "/picture.png", "", "", "print " + quoted(dir + "/picture.png")},
        {"png-octet", dir + "/picture.png", "application/octet-stream", "",
         "print " + quoted(dir + "/picture.png")},
        {"jpeg", dir + "/picture.jpg", "", "", "print " + quoted(dir + "/picture.jpg")},
        {"pdf-ranges-copies", dir + "/three.pdf", "",
         "ATTR rangeOfInteger page-ranges 2-3\nATTR integer copies 2",
         "print --pages 2-3 --copies 2 " + quoted(dir + "/three.pdf")},
        {"pdf-octet", dir + "/three.pdf", "application/octet-stream", "",
         "print " + quoted(dir + "/three.pdf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string device = dir + "/" + c.name + ".prn";
        ASSERT_TRUE(server.addPrinter(c.name, "lq-180", touch(device)));
        const int job = server.submit(c.name, c.file, c.attributes, c.format);
        ASSERT_GT(job, 0) << server.log();
        ASSERT_TRUE(server.waitForJob(c.name, job, "completed")) << server.log();
        const std::string expected = dir + "/" + c.name + ".expected";
        ASSERT_EQ(runPinprint(c.command + " --profile lq-180 -o " + quoted(expected)).exitCode, 0);
        EXPECT_EQ(readFile(device), readFile(expected));
    }

    // README's own example: the submit sub-command sends the file as it is.
    const std::string device = dir + "/submit.prn";
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", touch(device)));
    ASSERT_EQ(server.app("submit -d lq " + quoted(letter)).exitCode, 0) << server.log();
    ASSERT_TRUE(server.waitForJob("lq", 1, "completed")) << server.log();
    EXPECT_EQ(readFile(device), readFile(dir + "/text-plain.expected"));

    const CommandResult attributes =
        server.ipptool("-tv '" + server.printerUri("lq") + "' get-printer-attributes.test");
    EXPECT_NE(attributes.out.find("application/pdf"), std::string::npos);
    EXPECT_NE(attributes.out.find("page-ranges-supported (boolean) = true"), std::string::npos);
}

// A document the printer cannot print aborts its own job with the reader's one line in the
// job's state message, prints nothing, and the next job on the printer prints.
TEST(AppDocuments, ADamagedDocumentAbortsItsJobAndTheNextJobPrints) {
    AppServer server("damaged");
    ASSERT_TRUE(server.started()) << server.log();
    const std::string dir = server.folder();
    const std::string png = pngFile(gradientPng());
    const std::string jpeg = jpegFile(gradientJpeg());
    writeFile(dir + "/good.png", png);
    writeFile(dir + "/bad.png", damaged(png, "IDAT", 40, 20, '\xff'));
    writeFile(dir + "/bad.jpg", damaged(jpeg, "\xff\xda", 40, 64, '\xff'));
    writeFile(dir + "/short.jpg", jpeg.substr(0, jpeg.size() / 2));
    writeFile(dir + "/binary.bin", std::string("\x01\x02\x00\x03 no format at all", 21));
    writeFile(dir + "/page.ps",
              "%!PS-Adobe-3.0\n/Times-Roman findfont 12 scalefont setfont\n"
              "72 720 moveto (PostScript) show showpage\n");
    const std::string expected = dir + "/good.expected";
    ASSERT_EQ(runPinprint("print " + quoted(dir + "/good.png") + " --profile lq-180 -o " + expected)
                  .exitCode,
              0);

    struct Case {
        const char* file;
        const char* format;
        const char* message;
    };
    int job = 0;
    for (const Case& c :
         {Case{"bad.png", "", "the job's document: corrupt PNG"},
          Case{"bad.png", "application/octet-stream", "the job's document: corrupt PNG"},
          Case{"bad.jpg", "", "the job's document: "},
          Case{"short.jpg", "", "the job's document: "},
          Case{"binary.bin", "application/octet-stream",
               "the job's document is not a PNG, JPEG, Netpbm or PDF file, nor text"},
          // PAPPL tells PostScript from its first bytes and has no filter for it.
          Case{"page.ps", "application/octet-stream",
               "the job's document is PostScript, which is not printed here: send PDF, PNG, "
               "JPEG, Netpbm, PWG or Apple raster, or text"}}) {
        SCOPED_TRACE(std::string(c.file) + " " + c.format);
        const std::string printer = "p" + std::to_string(job);
        const std::string device = dir + "/" + printer + ".prn";
        ASSERT_TRUE(server.addPrinter(printer, "lq-180", touch(device)));
        const int bad = server.submit(printer, dir + "/" + c.file, "", c.format);
        ASSERT_GT(bad, 0) << server.log();
        ASSERT_TRUE(server.waitForJob(printer, bad, "aborted")) << server.log();
        const std::string message = server.jobAttribute(printer, bad, "job-state-message");
        EXPECT_TRUE(message.starts_with(c.message)) << message;
        EXPECT_NE(
            server.jobAttribute(printer, bad, "job-state-reasons").find("document-format-error"),
            std::string::npos);
        const std::string before = readFile(device);
        const int good = server.submit(printer, dir + "/good.png");
        ASSERT_TRUE(server.waitForJob(printer, good, "completed")) << server.log();
        EXPECT_EQ(readFile(device).substr(before.size()), readFile(expected));
        ++job;
    }
}

// Every document is read within the limits the pinprint command keeps, and the job that
// passes one says which.
TEST(AppDocuments, ADocumentBeyondALimitAbortsItsJobNamingTheLimit) {
    AppServer server("limits");
    ASSERT_TRUE(server.started()) << server.log();
    const std::string dir = server.folder();
    const std::string device = dir + "/lq.prn";
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", touch(device)));

    // One byte over the 64 MiB of text that pinprint text takes.
    std::string text(std::size_t{64} << 20, 'x');
    for (std::size_t at = 79; at < text.size(); at += 80) text[at] = '\n';
    text += "y";
    writeFile(dir + "/long.txt", text);
    text.clear();
    const int textJob = server.submit("lq", dir + "/long.txt");
    ASSERT_GT(textJob, 0) << server.log();
    ASSERT_TRUE(server.waitForJob("lq", textJob, "aborted")) << server.log();
    EXPECT_EQ(server.jobAttribute("lq", textJob, "job-state-message"),
              "the job's text: cannot read the text: it holds more than 67108864 bytes, the "
              "limit");

    // A raster line of 70,000 pixels, beyond the 65,535 a side that the worker takes.
    writePwgRaster(dir + "/wide.pwg", "custom_wide_389x11in", 180,
                   {70000, 18, [](std::uint32_t x, std::uint32_t) { return x % 2 == 0; }});
    const int rasterJob = server.submit("lq", dir + "/wide.pwg");
    ASSERT_GT(rasterJob, 0) << server.log();
    ASSERT_TRUE(server.waitForJob("lq", rasterJob, "aborted")) << server.log();
    const std::string message = server.jobAttribute("lq", rasterJob, "job-state-message");
    EXPECT_TRUE(message.starts_with("raster page: 70020 x ")) << message;
    EXPECT_TRUE(message.ends_with(" pixels is larger than the limit of 65535 pixels a side"))
        << message;
    EXPECT_EQ(readFile(device), "") << "nothing of either was printed";
}

}  // namespace
}  // namespace testing_support
