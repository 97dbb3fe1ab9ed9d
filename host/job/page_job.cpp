/*
 * Drives the module through graphics pages and reports how far it got. Each page takes its own
 * device record, opens the device on it and allocates bands; its strips are then cleared, drawn
 * and printed in turn, and closing bytes end it. Sends are wrapped in attempts that one retrier
 * repeats until they return 0 or it gives up. A stop request is polled before a page, around the
 * drawing of a strip and, through a sink swapped into the host, while a strip prints.
 */
#include "host/job/page_job.hpp"

#include <memory>
#include <vector>

#include "host/job/stopping_sink.hpp"

namespace host {

namespace {

constexpr std::uint8_t kFormFeed = 0x0C;

// The DeviceRecord block, held for one page and released on every way out.
class DeviceRecordBlock {
  public:
    explicit DeviceRecordBlock(Host& host)
        : host_(host),
          handle_(host.allocMem(hostif::kAllocFlags, hostif::device::minimumBytes, 0x7E)) {}
    ~DeviceRecordBlock() {
        if (!platform::isNone(handle_)) host_.freeMem(handle_, hostif::device::minimumBytes);
    }
    DeviceRecordBlock(const DeviceRecordBlock&) = delete;
    DeviceRecordBlock& operator=(const DeviceRecordBlock&) = delete;
    MemHandle handle() const { return handle_; }

  private:
    Host& host_;
    MemHandle handle_;
};

// The trailer the module makes of the setup command in beginGraphics: the setup with its
// last byte replaced by the low byte of the trailer byte; none when that is 0.
std::vector<std::uint8_t> trailerCommand(const Profile& profile, std::uint16_t variant) {
    const VariantCommands& commands = variant == 0 ? profile.variant0 : profile.variant1;
    std::vector<std::uint8_t> trailer;
    if (profile.trailerByte != 0 && !commands.setup.empty()) {
        trailer = commands.setup;
        // Only the last byte differs: a setup of 1B 78 01 with a trailer byte of 0x0132 gives 1B
        // 78 32.
        trailer.back() = static_cast<std::uint8_t>(profile.trailerByte & 0xFF);
    }
    return trailer;
}

}  // namespace

// The retrier is bound to the sink the host has now and keeps reading that one's counters and
// errors, even while printStrips has another sink set. The host and the profile are held by
// reference and must outlive the job.
PageJob::PageJob(Host& host, const Profile& profile, PageJobOptions options)
    : host_(host),
      profile_(profile),
      options_(options),
      driver_(host),
      retrier_(*host.sink(), options.retry) {
    host_.setConfig(configFromProfile(profile));
    host_.setColourPrinting(profile.colour ? 1 : 0);
}

// With no pages the outcome stays at its defaults apart from the count, which runs over all calls
// on this job, not just this one.
JobOutcome PageJob::print(std::span<PageSource* const> pages) {
    JobOutcome outcome;
    for (PageSource* page : pages) {
        outcome = print(*page);
        if (outcome.kind != JobOutcome::Kind::done || outcome.stopped) break;
    }
    outcome.pagesSent = pagesSent_;
    return outcome;
}

JobOutcome PageJob::print(PageSource& source) {
    const int pageNumber = pagesSent_ + 1;
    JobOutcome page = printPage(source, pageNumber);
    // A stopped page is not counted, so a later call would use its number again.
    if (page.kind == JobOutcome::Kind::done && !page.stopped) ++pagesSent_;
    if (page.kind == JobOutcome::Kind::gaveUp) {
        page.message += "; gave up on page " + std::to_string(pageNumber) + ", " +
                        std::to_string(pagesSent_) + " page" + (pagesSent_ == 1 ? "" : "s") +
                        " sent completely";
    }
    page.pagesSent = pagesSent_;
    return page;
}

bool PageJob::stopAsked() const {
    return options_.stopRequested && options_.stopRequested();
}

JobOutcome PageJob::printPage(PageSource& page, int pageNumber) {
    JobOutcome outcome;
    // Changes only kind and message, so a page that was stopped and then failed to end still
    // reports the stop.
    auto fail = [&](JobOutcome::Kind kind, std::string message) {
        outcome.kind = kind;
        outcome.message = std::move(message);
        return outcome;
    };
    const std::string where = "page " + std::to_string(pageNumber);
    if (stopAsked()) {
        outcome.stopped = true;  // a page not begun stays unprinted
        return outcome;
    }

    DeviceRecordBlock record(host_);
    if (platform::isNone(record.handle())) {
        return fail(JobOutcome::Kind::badInput,
                    where + ": the memory budget does not hold the device record");
    }
    if (auto refused = openDevice(record.handle(), where)) {
        return fail(JobOutcome::Kind::badInput, std::move(*refused));
    }
    // Declared after the record block, so it is destroyed first: the device is closed while its
    // record is still allocated. A refused open returns before this point and is not closed.
    struct Closer {
        DriverCalls& driver;
        ~Closer() { driver.closeDevice(); }
    } closer{driver_};

    std::string why;
    const Bands bands = allocateBands(page, record.handle(), where, &why);
    if (bands.strips == 0) return fail(JobOutcome::Kind::badInput, why);
    // The order matters: printStrips may set outcome.stopped, which endPage then reads to decide
    // on the trailer.
    if (!retrier_.untilSent([&] { return driver_.beginGraphics(profile_.trailerByte); }, &why) ||
        !printStrips(page, record.handle(), bands, &outcome, &why) ||
        !endPage(outcome.stopped, &why)) {
        return fail(JobOutcome::Kind::gaveUp, why);
    }
    return outcome;
}

std::optional<std::string> PageJob::openDevice(MemHandle record, const std::string& where) {
    const std::uint16_t opened = driver_.openDevice(options_.variant, record);
    if (opened == hostif::openResult::noMemory) return where + ": no memory for the font data";
    if (opened != hostif::openResult::done) {
        return profile_.path + ": the configuration was refused by the driver";
    }
    return std::nullopt;
}

PageJob::Bands PageJob::allocateBands(const PageSource& page, MemHandle record,
                                      const std::string& where, std::string* error) {
    const std::uint16_t pins = driver_.pinCount();
    // Both divisions round up: 1001 dots take 126 bytes, and 100 rows on 24 pins take 5 passes,
    // the last one partly filled.
    const std::uint16_t rowBytes = static_cast<std::uint16_t>((page.widthDots() + 7u) / 8u);
    const auto totalPasses = static_cast<std::uint16_t>((page.heightRows() + pins - 1) / pins);
    driver_.setRowBytes(rowBytes);
    Bands bands;
    bands.strips = driver_.allocBands(totalPasses, record);
    if (bands.strips == 0) {
        *error = where + ": the memory budget of " + std::to_string(host_.memory().budget()) +
                 " bytes does not hold one pass of every plane";
        return bands;
    }
    bands.stripRows =
        platform::loadU16(host_.resolveHandle(record, 4) + hostif::device::stripHeight);
    return bands;
}

bool PageJob::printStrips(PageSource& page, MemHandle record, Bands bands, JobOutcome* outcome,
                          std::string* why) {
    // While a strip is printed, a stop makes the next send fail once, so that printStrip
    // returns between sends and the strip can be ended after the pass in progress.
    StoppingSink stopping(*host_.sink(), [&] { return stopAsked(); });
    // Remembers the sink before the first swap. It is declared after the stopping sink, so on
    // every return the host gets its own sink back before the stopping one is destroyed.
    struct SinkRestorer {
        Host& host;
        Sink* sink;
        ~SinkRestorer() { host.setSink(sink); }
    } restorer{host_, host_.sink()};
    DeviceOps ops(host_, record);
    for (std::uint16_t strip = 0; strip < bands.strips && !outcome->stopped; ++strip) {
        if (stopAsked()) {
            outcome->stopped = true;
            break;
        }
        driver_.setStripIndex(strip);
        driver_.clearBands();
        // Strips follow each other without overlap: with 48 rows to a strip, strip 2 starts at row
        // 96.
        page.drawStrip(ops, static_cast<std::uint16_t>(strip * bands.stripRows), bands.stripRows);
        // A source may draw what it has when asked to stop (a raster whose lines stopped
        // coming): a strip drawn then is not printed.
        if (stopAsked()) {
            outcome->stopped = true;
            break;
        }
        const bool lastStrip = strip + 1 == bands.strips;
        // The last strip bypasses the stopping sink, so a stop during it leaves outcome->stopped
        // unset: the page counts as sent, and endPage adds no second trailer.
        host_.setSink(lastStrip ? restorer.sink : &stopping);
        stopping.rearm();
        bool interrupted = false;
        // The strip is ended early only on a retry, after a try has returned nonzero, and only
        // once, since outcome->stopped then blocks it. The printStrip call that follows still has
        // to succeed, so the retrier carries the shortened strip to its end.
        auto attempt = [&]() -> std::uint16_t {
            if (interrupted && !lastStrip && !outcome->stopped && stopAsked()) {
                driver_.endStripEarly();
                outcome->stopped = true;
            }
            const std::uint16_t status = driver_.printStrip();
            interrupted = status != 0;
            return status;
        };
        if (!retrier_.untilSent(attempt, why)) return false;
        host_.setSink(restorer.sink);
    }
    return true;
}

// Trailer and form feed go out as one send, so a retry repeats both together. With neither to
// send, the page ends without touching the sink.
bool PageJob::endPage(bool stopped, std::string* why) {
    std::vector<std::uint8_t> ending;
    if (stopped) ending = trailerCommand(profile_, options_.variant);
    if (options_.formFeed) ending.push_back(kFormFeed);
    if (ending.empty()) return true;
    return retrier_.untilSent([&] { return host_.sink()->send(ending); }, why);
}

}  // namespace host
