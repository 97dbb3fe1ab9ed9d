// The page job: drives the module through a graphics page strip by strip, and repeats what
// a busy printer refused.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "host/job/job_outcome.hpp"
#include "host/job/retry.hpp"
#include "host/profile/profile.hpp"
#include "host/runtime/driver_calls.hpp"
#include "host/runtime/host.hpp"

namespace host {

// Something to print: a page of known size, drawn one strip at a time.
class PageSource {
  public:
    virtual ~PageSource() = default;
    virtual std::uint16_t widthDots() const = 0;
    virtual std::uint32_t heightRows() const = 0;
    // Draws what reaches page rows [top, top + rows), clipped to them and to the page.
    virtual void drawStrip(DeviceOps& ops, std::uint16_t top, std::uint16_t rows) = 0;
};

struct PageJobOptions {
    std::uint16_t variant = 0;
    bool formFeed = true;
    RetryPolicy retry;
    // Asked before and after each strip is drawn and between the sends that print it; once
    // true (a cancelled job), the page in progress ends cleanly: a strip drawn after the stop
    // is not printed, a strip being printed is ended after the pass in progress with its
    // advance (the last strip of a page is printed whole, trailer and all), the trailer the
    // page's last pass would have carried is sent, and the page is ejected. No later page
    // is begun.
    std::function<bool()> stopRequested;
};

class PageJob {
  public:
    PageJob(Host& host, const Profile& profile, PageJobOptions options);
    // Prints the pages in order and stops at the first that fails.
    JobOutcome print(std::span<PageSource* const> pages);
    // Prints one more page, for sources that arrive one at a time (a raster stream): pages
    // are numbered on from the last call, and a failure names the page it reached and how
    // many went out before it.
    JobOutcome print(PageSource& page);

    Retrier& retrier() { return retrier_; }

  private:
    // The strips of a page's bands, and the rows of one.
    struct Bands {
        std::uint16_t strips = 0;
        std::uint16_t stripRows = 0;
    };

    JobOutcome printPage(PageSource& page, int pageNumber);
    // Opens the device on `record`; the error (bad input) when the module refused it.
    std::optional<std::string> openDevice(MemHandle record, const std::string& where);
    // Sizes the bands for `page` and allocates them; no strips, with `error` (bad input),
    // when the memory budget does not hold them.
    Bands allocateBands(const PageSource& page, MemHandle record, const std::string& where,
                        std::string* error);
    // Prints every strip; false, with `why`, when the printer gave up. A stop ends the page
    // after the pass in progress and sets `outcome->stopped`.
    bool printStrips(PageSource& page, MemHandle record, Bands bands, JobOutcome* outcome,
                     std::string* why);
    // Sends what ends the page: the last pass's trailer after a stop, then the form feed.
    bool endPage(bool stopped, std::string* why);
    bool stopAsked() const;

    Host& host_;
    const Profile& profile_;
    PageJobOptions options_;
    DriverCalls driver_;
    Retrier retrier_;
    int pagesSent_ = 0;
};

}  // namespace host
