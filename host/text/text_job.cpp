#include "host/text/text_job.hpp"

#include <algorithm>
#include <cstring>

#include "host/job/page_length.hpp"
#include "host/job/paper_feed.hpp"
#include "host/text/printer_data_block.hpp"
#include "host/text/text_encoding.hpp"
#include "host/text/text_layout.hpp"
#include "host/text/text_setup.hpp"
#include "host/text/text_stream.hpp"
#include "host/text/text_words.hpp"
#include "interface/host_interface.hpp"

namespace host {

namespace {

constexpr char32_t kFormFeedCharacter = 0x0C;
constexpr char32_t kCarriageReturnCharacter = 0x0D;
constexpr std::uint8_t kCarriageReturn[] = {0x0D};
constexpr std::uint8_t kFormFeed[] = {0x0C};
constexpr std::uint8_t kToLeftMargin[] = {0x1B, 0x24, 0x00, 0x00};  // ESC $ 0 0

// One line of the input: its strikes (the text between CRs), or a page break.
struct InputLine {
    std::size_t number = 0;
    std::vector<std::u32string> strikes;
    bool pageBreak = false;
};

std::vector<std::u32string> splitStrikes(const std::u32string& text) {
    std::vector<std::u32string> strikes;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(kCarriageReturnCharacter, start);
        std::u32string strike = text.substr(start, end - start);
        if (!strike.empty()) strikes.push_back(std::move(strike));
        if (end == std::u32string::npos) break;
        start = end + 1;
    }
    if (strikes.empty()) strikes.emplace_back();  // a blank line
    return strikes;
}

bool readLines(std::string_view text, const std::string& name, CharsetDecoder& charset,
               std::vector<InputLine>* lines, std::string* error) {
    std::size_t number = 0;
    std::u32string decoded;
    std::string converted;
    while (!text.empty()) {
        ++number;
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // CR LF line ends
        std::size_t bad = 0;
        if (charset.utf8() && number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") {
            line.remove_prefix(3);
        }
        const auto utf8 = charset.toUtf8(line, &converted, &bad);
        if (!utf8) {
            *error = name + ":" + std::to_string(number) + ": byte " + std::to_string(bad + 1) +
                     " of the line is no character of the text's charset";
            return false;
        }
        if (!decodeUtf8(*utf8, &decoded, &bad)) {
            *error = name + ":" + std::to_string(number) + ": invalid UTF-8 at byte " +
                     std::to_string(bad + 1) + " of the line";
            return false;
        }
        // Each form feed starts a new page; the text around it prints as lines of its own.
        std::size_t start = 0;
        const bool hasFormFeed = decoded.find(kFormFeedCharacter) != std::u32string::npos;
        for (;;) {
            const std::size_t stop = decoded.find(kFormFeedCharacter, start);
            const std::u32string part = decoded.substr(start, stop - start);
            if (!part.empty() || !hasFormFeed) {
                lines->push_back(InputLine{number, splitStrikes(part), false});
            }
            if (stop == std::u32string::npos) break;
            lines->push_back(InputLine{number, {}, true});
            start = stop + 1;
        }
    }
    return true;
}

// Lines, pages and paper motion: a line end is a CR, and the feed of line ends and blank
// lines adds up until the next line prints, going out as few ESC J as carry it. A page ends
// with a form feed, or on paper of a given length by feeding the rest of it.
class TextPrinter {
  public:
    TextPrinter(Host& host, const TextSetup& setup, const TextJobOptions& options)
        : stream_(host, options.retry), setup_(setup), formFeedAtEnd_(options.formFeed) {
        if (setup.paperLength) feeder_.emplace(*setup.paperLength, setup.feedPerInch);
    }

    bool open() { return stream_.write(setup_.opening); }

    // One printed line: the lines of every strike at the same height, each strike printed
    // as a pass of its own, so that a repeated strike darkens.
    bool printLine(const std::vector<const TextLine*>& strikes) {
        if (setup_.linesPerPage > 0 && linesOnPage_ == setup_.linesPerPage && !pageBreak()) {
            return false;
        }
        if (linesOnPage_ == 0) pendingFeed_ += setup_.topMargin;
        bool started = false;
        for (const TextLine* line : strikes) {
            if (line->pieces.empty()) continue;
            if (!started) {
                if (!stream_.write(feedCommands(pendingFeed_))) return false;
                fedOnPage_ += pendingFeed_;
                pendingFeed_ = 0;
            } else if (!stream_.flushLine() || !stream_.write(kToLeftMargin)) {
                return false;
            }
            started = true;
            for (const TextPiece& piece : line->pieces) {
                if (!stream_.write(piece.bytes)) return false;
                if (piece.stretch > 0 && !stream_.moveRight(piece.stretch)) return false;
            }
        }
        if (started && !stream_.write(kCarriageReturn)) return false;
        printedOnPage_ = printedOnPage_ || started;
        pendingFeed_ += setup_.feedAfterLine(linesOnPage_);
        ++linesOnPage_;
        return true;
    }

    bool pageBreak() {
        pendingFeed_ = 0;
        linesOnPage_ = 0;
        printedOnPage_ = false;
        if (!feeder_) return stream_.write(kFormFeed);
        const std::uint64_t rest = feeder_->endPage(fedOnPage_);
        fedOnPage_ = 0;
        return stream_.write(feedCommands(static_cast<std::uint32_t>(rest)));
    }

    bool close() {
        if (formFeedAtEnd_ && linesOnPage_ > 0) return pageBreak() && stream_.flush();
        return stream_.write(feedCommands(pendingFeed_)) && stream_.flush();
    }

    // Ends a stopped job: the page is ejected only when something printed on it, so that a
    // stop after a page break or blank lines costs no blank sheet; the feed of blank lines
    // still to come is dropped.
    bool stop() {
        if (formFeedAtEnd_ && printedOnPage_) return pageBreak() && stream_.flush();
        return stream_.flush();
    }

    const std::string& error() const { return stream_.error(); }

  private:
    TextStream stream_;
    const TextSetup& setup_;
    bool formFeedAtEnd_;
    std::optional<FormFeeder> feeder_;  // ends pages of a given paper length
    std::uint32_t pendingFeed_ = 0;
    std::uint64_t fedOnPage_ = 0;  // units sent since the page's top
    int linesOnPage_ = 0;
    bool printedOnPage_ = false;
};

std::string unprintableWarning(const std::string& name, std::size_t line, const Unprintable& u) {
    const bool one = u.count == 1;
    return name + ":" + std::to_string(line) + ": " + std::to_string(u.count) +
           (one ? " character has no printer character and prints"
                : " characters have no printer character and print") +
           " as '?' (the first: " + describeCharacter(u.first) + ")";
}

}  // namespace

JobOutcome printText(Host& host, const Profile& profile, std::string_view text,
                     const TextJobOptions& options, std::vector<std::string>* warnings) {
    JobOutcome outcome;
    auto fail = [&](JobOutcome::Kind kind, std::string message) {
        outcome.kind = kind;
        outcome.message = std::move(message);
        return outcome;
    };
    std::string error;
    const std::optional<TextSetup> setup =
        makeTextSetup(profile, options.fixedPitch, &error, options.page, warnings);
    if (!setup) return fail(JobOutcome::Kind::badInput, error);
    if (options.justify && !setup->proportional) {
        return fail(JobOutcome::Kind::badInput,
                    "--justify needs a proportional font, and " +
                        (options.fixedPitch ? "--fixed-pitch was given"
                                            : profile.path + " has no [text] width_table"));
    }
    std::vector<InputLine> lines;
    auto charset = CharsetDecoder::open(options.charset, &error);
    if (!charset) return fail(JobOutcome::Kind::badInput, error);
    if (!readLines(text, options.inputName, *charset, &lines, &error)) {
        return fail(JobOutcome::Kind::badInput, error);
    }

    const PrinterDataBlock printerData(host, setup->printerData);
    if (printerData.failed()) {
        return fail(JobOutcome::Kind::badInput, "the memory budget does not hold the width table");
    }
    host.setPitchFlag(setup->proportional ? 1 : 0);
    host.setCurrentFont(0);
    host.setFontWord(0, setup->fontWord);
    TextMeasurer measurer(host);
    std::uint8_t space = ' ';
    const WordSettings words{setup->proportional, setup->lineWidth, measurer.measureRun(&space, 1)};

    TextPrinter printer(host, *setup, options);
    auto gaveUp = [&](std::size_t line) {
        return fail(JobOutcome::Kind::gaveUp, printer.error() + "; gave up at " +
                                                  options.inputName + ":" + std::to_string(line));
    };
    // A stop is taken between printed lines, so that no line goes out in part.
    auto stopAsked = [&] {
        outcome.stopped = outcome.stopped || (options.stopRequested && options.stopRequested());
        return outcome.stopped;
    };
    if (stopAsked()) return outcome;
    if (!printer.open()) return gaveUp(1);
    for (const InputLine& line : lines) {
        if (stopAsked()) break;
        if (line.pageBreak) {
            if (!printer.pageBreak()) return gaveUp(line.number);
            continue;
        }
        Unprintable unprintable;
        std::vector<std::vector<TextLine>> strikes;
        for (const std::u32string& strike : line.strikes) {
            strikes.push_back(
                layOutLine(makePieces(strike, words, measurer, &unprintable), setup->lineWidth));
            if (!options.wrap && strikes.back().size() > 1) strikes.back().resize(1);
        }
        if (unprintable.count > 0) {
            warnings->push_back(unprintableWarning(options.inputName, line.number, unprintable));
        }
        // Overprinted lines stay as laid out, so that their strikes keep lining up.
        if (options.justify && strikes.size() == 1) {
            for (TextLine& row : strikes[0]) justify(&row, setup->lineWidth);
        }
        std::size_t rows = 0;
        for (const auto& strike : strikes) rows = std::max(rows, strike.size());
        for (std::size_t row = 0; row < rows && !(row > 0 && stopAsked()); ++row) {
            std::vector<const TextLine*> atRow;
            for (const auto& strike : strikes) {
                if (row < strike.size()) atRow.push_back(&strike[row]);
            }
            if (!printer.printLine(atRow)) return gaveUp(line.number);
        }
    }
    const bool ended = outcome.stopped ? printer.stop() : printer.close();
    if (!ended) return gaveUp(lines.empty() ? 1 : lines.back().number);
    return outcome;
}

}  // namespace host
