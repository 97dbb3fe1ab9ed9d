// The page job: drives the module through a graphics page strip by strip, and repeats what
// a busy printer refused.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/driver_calls.hpp"
#include "host/host.hpp"
#include "host/profile.hpp"
#include "host/retry.hpp"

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
};

struct JobOutcome {
    enum class Kind { done, badInput, gaveUp };
    Kind kind = Kind::done;
    std::string message;  // one line, for anything but done
    int pagesSent = 0;
};

class PageJob {
  public:
    PageJob(Host& host, const Profile& profile, PageJobOptions options);
    JobOutcome print(std::span<PageSource* const> pages);

    Retrier& retrier() { return retrier_; }

  private:
    JobOutcome printPage(PageSource& page, int pageNumber);

    Host& host_;
    const Profile& profile_;
    PageJobOptions options_;
    DriverCalls driver_;
    Retrier retrier_;
};

}  // namespace host
