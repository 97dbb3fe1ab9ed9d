// End to end through a real CUPS: a private cupsd with a queue made from a generated PPD
// and a file device, jobs submitted with lp, and the device file read back.
#include <gtest/gtest.h>

#include <string>

#include "tests/cups/private_cupsd.hpp"
#include "tests/support/cli_runner.hpp"

namespace {

using testing_support::PrivateCupsd;

constexpr auto kJobLimit = std::chrono::seconds(120);

class CupsQueue : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = testing_support::scratchDirectory("private-cupsd");
        std::string error;
        server_ = PrivateCupsd::start(folder_ + "/server", &error);
        ASSERT_TRUE(server_) << error;
    }

    // Prints `file` on a fresh queue of the PPD and returns what reached the device.
    std::string printThrough(const std::string& ppd, const std::string& file,
                             const std::string& options = "") {
        const std::string queue = "q" + std::to_string(++queues_);
        const std::string device = folder_ + "/" + queue + ".prn";
        std::string output;
        const std::string ppdPath = std::string(PINPRINT_BINARY_DIR) + "/share/ppd/pinprint/" + ppd;
        EXPECT_TRUE(server_->addQueue(queue, ppdPath, device, &output)) << output;
        const int job = server_->print(queue, file, options, &output);
        EXPECT_NE(job, 0) << output;
        if (job == 0) return {};
        EXPECT_TRUE(server_->waitForJob(job, kJobLimit)) << server_->errorLog();
        return testing_support::readFile(device);
    }

    std::string folder_;
    std::unique_ptr<PrivateCupsd> server_;
    int queues_ = 0;
};

TEST_F(CupsQueue, TextGoesThroughTheTextFilterInThePrintersFonts) {
    const std::string text = folder_ + "/letter.txt";
    testing_support::writeFile(text, "Grüße aus Köln\nPrix: 5 £\n");
    const std::string stream = printThrough("pinprint-24pin.ppd", text);
    ASSERT_FALSE(stream.empty()) << server_->errorLog();
    EXPECT_EQ(stream.rfind("\x1b@", 0), 0u) << "the text job's reset opens the stream";
    EXPECT_NE(stream.find("Gr\x1bR\x02}\x1bR\x00"), std::string::npos) << "ü as German }";
    EXPECT_NE(stream.find("\x1bR\x03#"), std::string::npos) << "£ as UK #";
    EXPECT_EQ(stream.find("\x1b*"), std::string::npos) << "no bit images";
}

}  // namespace
