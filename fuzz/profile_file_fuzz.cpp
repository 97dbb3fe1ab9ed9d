// Fuzz target for the profile reader. The input is a profile file's text; the reader has no
// options to pick. A refusal is one line that starts with the file name. A profile that is
// read shows as TOML that reads back as the same profile, and prints a one-pass page on
// both variants: the rules exist so that no such profile takes the driver out of bounds.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_host.hpp"
#include "host/job/page_job.hpp"
#include "host/profile/profile.hpp"
#include "host/profile/profile_describe.hpp"
#include "interface/host_interface.hpp"

namespace {

// The input is read as if it lay beside the bundled profiles, so that their width tables
// are found.
const std::string& profilePath() {
    static const std::string path = host::resolveProfilePath("fuzz");
    return path;
}

// One pass of the profile's full width with a line across its top row.
class OnePass : public host::PageSource {
  public:
    explicit OnePass(const host::Profile& profile) : profile_(profile) {}
    std::uint16_t widthDots() const override { return profile_.width; }
    std::uint32_t heightRows() const override { return profile_.pins; }
    void drawStrip(host::DeviceOps& ops, std::uint16_t top, std::uint16_t) override {
        if (top < profile_.pins) ops.hspan(0, top, profile_.width, 15);
    }

  private:
    const host::Profile& profile_;
};

void printOnePass(const host::Profile& profile) {
    for (const std::uint16_t variant : {0, 1}) {
        fuzz::FuzzHost fh;
        host::PageJobOptions options;
        options.variant = variant;
        host::PageJob job(fh.host, profile, options);
        OnePass page(profile);
        host::PageSource* const pages[] = {&page};
        const host::JobOutcome outcome = job.print(pages);
        fuzz::check(outcome.kind == host::JobOutcome::Kind::done, "a valid profile prints a page");
        fuzz::check(!fh.sink.bytes().empty(), "the page reaches the printer");
        fuzz::check(fh.host.memory().blocksHeld() == 0 && fh.host.memory().farBlocksHeld() == 0,
                    "the page job gives back all its memory");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    host::ProfileError error;
    const auto profile = host::parseProfile(text, profilePath(), &error);
    if (!profile) {
        fuzz::check(error.message.rfind(profilePath() + ":", 0) == 0,
                    "a refusal starts with the file name");
        fuzz::check(error.message.find_first_of("\r\n") == std::string::npos,
                    "a refusal is one line");
        return 0;
    }
    const auto shown = host::parseProfile(host::profileToml(*profile), profilePath(), &error);
    fuzz::check(shown.has_value(), "a profile's shown values read back");
    fuzz::check(host::profileJson(*shown) == host::profileJson(*profile),
                "a profile's shown values read back as the same profile");
    printOnePass(*profile);
    return 0;
}
