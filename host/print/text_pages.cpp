#include "host/print/text_pages.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "host/job/paper_feed.hpp"
#include "host/print/picture_rows.hpp"
#include "host/print/printer_fonts.hpp"
#include "host/print/rule_lines.hpp"
#include "host/print/sweep_plan.hpp"
#include "host/print/word_blanks.hpp"
#include "host/text/printer_data_block.hpp"
#include "host/text/text_encoding.hpp"
#include "host/text/text_setup.hpp"
#include "host/text/text_stream.hpp"
#include "host/text/text_words.hpp"
#include "interface/host_interface.hpp"

namespace host {

namespace {

constexpr double kPointsPerInch = 72;
constexpr std::uint32_t kColumnsPerInch = 60;  // ESC $ counts 1/60 in from the left margin
// Blank columns of a pass are skipped with ESC $ where the gap is at least 1/20 in: less
// than the bytes of a band's own setup, header and move.
constexpr std::uint32_t kGapsPerInch = 20;
// A run may print this much wider than the page sets it and still count as fitting.
constexpr double kWidthSlackInches = 1.0 / 60;
// Rules at least a quarter inch long and at most 1/60 in thick print as underlined blanks.
constexpr double kShortestRuleInches = 0.25;
constexpr double kRulesPerInch = 60;
// Columns a word's end may pass a whole column by and still count as ending there.
constexpr double kRoundingSlack = 1e-6;
// A space is about this share of its font's size.
constexpr double kSpaceShare = 0.25;
// The graphics blank a word's glyphs in its box and this many dots around it, for the
// antialiased edges of its glyphs.
constexpr std::int64_t kMaskMargin = 2;
// Less ink than this left out by text is not worth a warning: the edges of accents.
constexpr double kLeastWarnedSquareInches = 0.005;
constexpr std::uint8_t kCarriageReturn[] = {0x0D};
constexpr std::uint8_t kFormFeed[] = {0x0C};

// A piece of a word that prints as text: its characters as printer bytes.
struct Segment {
    double left = 0;   // inches from the printable area's left edge
    double width = 0;  // inches on the page
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> glyphEnds;
    std::string font;
    double size = 0;
    double proportionalInches = 0;  // measured by the module, single width
    FontChoice choice;
    std::size_t mask = 0;     // its box in the masks
    bool asGraphics = false;  // fits no face of the printer: left to the graphics
    bool underlined = false;  // a rule: blanks underlined
    bool follows = false;     // goes on where the segment before it ended (no ESC $)
};

// The segments whose head position is the same: one line the printer prints in one pass.
using Rows = std::map<std::int64_t, std::vector<Segment>>;

std::string squareInches(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + (count == 1 ? one : many);
}

// The dots of a row that hold ink. Most rows of a text page hold none once its words are
// blank, so the row is first tested eight bytes at a time.
std::uint64_t inkedDots(const std::uint8_t* row, std::uint32_t width) {
    std::uint64_t any = 0;
    std::uint32_t x = 0;
    for (; x + sizeof any <= width; x += sizeof any) {
        std::uint64_t word;
        std::memcpy(&word, row + x, sizeof word);
        any |= word;
    }
    for (; x < width; ++x) any |= row[x];
    if (any == 0) return 0;
    return width - static_cast<std::uint64_t>(std::count(row, row + width, std::uint8_t{0}));
}

// Rows of the sheet held in memory, handed to one pass's raster page at a time.
class HeldRows : public ColourRows {
  public:
    // Columns [left, left + width) of rows from `first` on of a sheet `sheetWidth` wide, the
    // first `blank` of them blank.
    HeldRows(const std::vector<std::uint8_t>& colours, std::uint32_t sheetWidth,
             std::uint32_t first, std::uint32_t blank, std::uint32_t left, std::uint32_t width)
        : colours_(colours),
          sheetWidth_(sheetWidth),
          row_(first),
          blank_(blank),
          left_(left),
          width_(width) {}
    bool next(std::span<std::uint8_t> colours) override {
        if (blank_ > 0) {
            --blank_;
            ++row_;
            std::fill_n(colours.begin(), width_, std::uint8_t{0});
            return true;
        }
        const std::size_t start = std::size_t{row_++} * sheetWidth_ + left_;
        std::copy_n(colours_.begin() + static_cast<std::ptrdiff_t>(start), width_, colours.begin());
        return true;
    }

  private:
    const std::vector<std::uint8_t>& colours_;
    std::uint32_t sheetWidth_;
    std::uint32_t row_;
    std::uint32_t blank_;
    std::uint32_t left_;
    std::uint32_t width_;
};

// Puts the profile's own configuration back when a page printed through another.
struct ConfigRestorer {
    Host& host;
    const Profile& profile;
    ~ConfigRestorer() { host.setConfig(configFromProfile(profile)); }
};

}  // namespace

std::optional<Render> renderNamed(const std::string& name) {
    if (name == "graphics") return Render::graphics;
    if (name == "text") return Render::text;
    if (name == "mixed") return Render::mixed;
    return std::nullopt;
}

std::optional<TextQuality> textQualityNamed(const std::string& name) {
    if (name == "letter") return TextQuality::letter;
    if (name == "draft") return TextQuality::draft;
    return std::nullopt;
}

bool canPrintText(const Profile& profile, std::string* error) {
    if (!makeTextSetup(profile, false, error)) return false;
    if (profile.resolution[1] == 0 || feedUnitsPerInch(profile) % profile.resolution[1] != 0) {
        *error = profile.path + ": --render text and mixed need a vertical resolution that " +
                 std::to_string(feedUnitsPerInch(profile)) + " divides";
        return false;
    }
    return true;
}

class TextPages::Impl {
  public:
    Impl(JobContext& context, RasterCanvas& canvas, const image::HalftoneOptions& halftone,
         const TextPagesSetup& setup)
        : context_(context),
          profile_(context.profile),
          canvas_(canvas),
          halftone_(halftone),
          setup_(setup),
          stream_(context.host, context.options.retry),
          measurer_(context.host) {
        std::string error;
        text_ = *makeTextSetup(profile_, false, &error);
        printerData_.emplace(context.host, text_.printerData);
        feedPerInch_ = feedUnitsPerInch(profile_);
        unitsPerRow_ = feedPerInch_ / profile_.resolution[1];
        passFeed_ = std::uint32_t{profile_.pins} * unitsPerRow_;
        passOnly_ = profile_;
        // The sweep feeds the paper itself, and a pass's pieces go in one sweep of the head:
        // the pass's CR comes after its last piece.
        passOnly_.advance = {};
        pitches_ = printerPitches(profile_.pins);
        // 24-pin profiles print text in the quality asked for, letter quality where their
        // width unit is letter quality's; the others have no ESC x, and everything stays in
        // the one quality they print.
        openingDraft_ = profile_.pins < 24 || profile_.text.widthUnit != 360;
        textDraft_ = openingDraft_ || setup.quality == TextQuality::draft;
    }

    Result print(const image::InputFile& file, const image::Picture& page,
                 const Placement& placement);

  private:
    void layOut(const image::Picture& page, const Placement& placement, std::size_t* unprintable,
                char32_t* firstUnprintable);
    void chooseFonts();
    std::vector<std::uint8_t> rowBytes(const std::vector<Segment>& segments);
    // Takes the sheet's thin rules out of its graphics into text lines of underlined blanks.
    void addRules(std::vector<std::uint8_t>* colours, std::uint32_t width, std::uint32_t rows,
                  std::uint32_t sheetTop);
    bool feedTo(std::int64_t position);
    // Prints the band's rows as bit images, each stretch of inked columns from its column,
    // and a CR after them when `ownPass` (else the text line that follows does).
    bool printPass(const std::vector<std::uint8_t>& colours, std::uint32_t width,
                   const SweepBand& band, bool ownPass, Result* result);
    bool gaveUp(Result* result, const std::string& why);
    bool stopAsked() const { return setup_.stopRequested && setup_.stopRequested(); }

    JobContext& context_;
    const Profile& profile_;
    RasterCanvas& canvas_;
    const image::HalftoneOptions& halftone_;
    TextPagesSetup setup_;
    TextStream stream_;
    TextMeasurer measurer_;
    TextSetup text_;
    std::optional<PrinterDataBlock> printerData_;
    std::uint32_t feedPerInch_ = 0;
    std::uint32_t unitsPerRow_ = 1;
    std::uint32_t passFeed_ = 0;
    Profile passOnly_;
    std::vector<int> pitches_;
    bool opened_ = false;
    FontChoice font_;            // what the printer is set to
    bool openingDraft_ = false;  // the quality the text job's opening sets
    bool textDraft_ = false;     // the quality text prints in
    std::int64_t position_ = 0;  // units fed on this sheet

    // The page being printed.
    Rows rows_;
    std::vector<WordBox> masks_;
    double bodySize_ = 0;
};

void TextPages::Impl::layOut(const image::Picture& page, const Placement& placement,
                             std::size_t* unprintable, char32_t* firstUnprintable) {
    rows_.clear();
    masks_.clear();
    const double printerDpiX = profile_.resolution[0];
    const double printerDpiY = profile_.resolution[1];
    // Points of the page to inches and rows on paper, as the graphics are placed.
    const double inchesPerPointX = placement.renderDpiX / printerDpiX / kPointsPerInch;
    const double inchesPerPointY = placement.renderDpiY / printerDpiY / kPointsPerInch;
    // What a fill cuts off the page's left and top: positions count from what is printed.
    const double cropLeftInches = placement.cropLeft / printerDpiX;
    const double cropTopInches = placement.cropTop / printerDpiY;
    auto dotOf = [&](double points) {
        return std::llround(points * placement.renderDpiX / kPointsPerInch) -
               std::int64_t{placement.cropLeft};
    };
    auto rowOf = [&](double points) {
        return std::llround(points * placement.renderDpiY / kPointsPerInch) -
               std::int64_t{placement.cropTop};
    };
    const double drop = kBaselineBelowTopPinInches * feedPerInch_;
    const bool mixed = setup_.render == Render::mixed;
    std::map<long, std::size_t> sizes;  // characters in each size, in half points

    for (const image::PdfWord& word : page.pdf->words(page.pdfIndex)) {
        if (!word.horizontal) continue;  // left to the graphics
        const double baseline =
            word.top + word.height - descentShare(word.fontName) * word.fontSize;
        const std::int64_t head = std::max<std::int64_t>(
            0, std::llround((baseline * inchesPerPointY - cropTopInches) * feedPerInch_ - drop));
        const bool boxes = word.glyphLefts.size() == word.text.size();
        sizes[std::lround(word.fontSize * 2)] += word.text.size();

        Segment current;
        double firstLeft = 0, lastRight = 0, widest = 0;
        auto close = [&] {
            if (current.glyphEnds.empty()) return;
            current.left = firstLeft * inchesPerPointX - cropLeftInches;
            current.width = (lastRight - firstLeft) * inchesPerPointX;
            current.font = word.fontName;
            current.size = word.fontSize;
            // What a fill cuts off the paper is not printed.
            if (dotOf(lastRight) < 0 || dotOf(firstLeft) >= std::int64_t{placement.width} ||
                rowOf(word.top + word.height) < 0 ||
                rowOf(word.top) >= std::int64_t{placement.height}) {
                current = Segment{};
                return;
            }
            current.mask = masks_.size();
            masks_.push_back(
                {dotOf(firstLeft) - kMaskMargin, dotOf(lastRight) + kMaskMargin,
                 rowOf(word.top) - kMaskMargin, rowOf(word.top + word.height) + kMaskMargin,
                 std::llround(widest * placement.renderDpiX / kPointsPerInch) + 2 * kMaskMargin});
            rows_[head].push_back(std::move(current));
            current = Segment{};
        };
        // A word whose characters have no boxes is one piece: in mixed it stays graphics
        // whole when one of its characters has no printer character.
        if (!boxes && mixed) {
            std::vector<std::uint8_t> probe;
            const bool all = std::all_of(word.text.begin(), word.text.end(),
                                         [&](char32_t c) { return encodeCharacter(c, &probe); });
            if (!all) continue;
        }
        for (std::size_t i = 0; i < word.text.size(); ++i) {
            const double left = boxes ? word.glyphLefts[i] : word.left;
            const double right = boxes ? word.glyphRights[i] : word.left + word.width;
            const bool printable =
                word.text[i] >= 0x20 && encodeCharacter(word.text[i], &current.bytes);
            if (!printable) {
                if (mixed) {
                    close();  // the character stays in the graphics
                    continue;
                }
                if ((*unprintable)++ == 0) *firstUnprintable = word.text[i];
                current.bytes.push_back('?');
            }
            if (current.glyphEnds.empty()) {
                firstLeft = left;
                widest = 0;
            }
            lastRight = std::max(lastRight, right);
            widest = std::max(widest, right - left);
            current.glyphEnds.push_back(static_cast<std::uint32_t>(current.bytes.size()));
        }
        close();
    }
    std::size_t most = 0;
    for (const auto& [halfPoints, count] : sizes) {
        if (count > most) {
            most = count;
            bodySize_ = halfPoints / 2.0;
        }
    }
}

void TextPages::Impl::chooseFonts() {
    Host& host = context_.host;
    if (text_.proportional) {
        host.setPitchFlag(1);
        host.setCurrentFont(0);
        host.setFontWord(0, text_.fontWord);
    }
    for (auto& entry : rows_) {
        std::vector<Segment>& segments = entry.second;
        std::sort(segments.begin(), segments.end(),
                  [](const Segment& a, const Segment& b) { return a.left < b.left; });
        if (text_.proportional) {
            for (Segment& segment : segments) {
                std::vector<std::uint8_t> bytes = segment.bytes;
                segment.proportionalInches =
                    double(measurer_.measure(bytes, segment.glyphEnds)) / profile_.text.widthUnit;
            }
        }
        // Runs of one font and size choose together, so that a line keeps its face.
        for (std::size_t start = 0; start < segments.size();) {
            std::size_t end = start + 1;
            while (end < segments.size() && segments[end].font == segments[start].font &&
                   segments[end].size == segments[start].size) {
                ++end;
            }
            const FontLooks looks = fontLooks(segments[start].font);
            const bool heading = bodySize_ > 0 && segments[start].size >= 2 * bodySize_;
            std::vector<FontChoice> candidates;
            for (const bool doubled : {true, false}) {
                if (doubled && !heading) continue;
                FontChoice base{false, 10, looks.bold, looks.italic, doubled, textDraft_};
                base.doubleHeight = heading && printerHasDoubleHeight(profile_.pins);
                if (text_.proportional && !looks.monospaced) {
                    FontChoice p = base;
                    p.proportional = true;
                    candidates.push_back(p);
                }
                for (const int pitch : pitches_) {
                    FontChoice f = base;
                    f.pitch = pitch;
                    candidates.push_back(f);
                }
            }
            // A word may print a little wider than the page sets it, by up to a space of
            // its font, but never into the next word on the line.
            auto room = [&](std::size_t i) {
                const Segment& s = segments[i];
                double inches = s.width + kSpaceShare * s.size / kPointsPerInch;
                if (i + 1 < segments.size()) {
                    inches = std::min(inches, segments[i + 1].left - s.left - kWidthSlackInches);
                }
                return std::max(inches, s.width + kWidthSlackInches);
            };
            auto fits = [&](const FontChoice& font) {
                for (std::size_t i = start; i < end; ++i) {
                    const Segment& s = segments[i];
                    const double inches =
                        font.proportional ? s.proportionalInches * (font.doubleWidth ? 2 : 1)
                                          : double(s.glyphEnds.size()) * fixedCharacterInches(font);
                    if (inches > room(i)) return false;
                }
                return true;
            };
            FontChoice chosen = candidates.back();
            bool fitted = false;
            for (const FontChoice& font : candidates) {
                if (fits(font)) {
                    chosen = font;
                    fitted = true;
                    break;
                }
            }
            for (std::size_t i = start; i < end; ++i) {
                segments[i].choice = chosen;
                // Text smaller than the printer's narrowest face stays in the graphics of a
                // mixed page, where it keeps its size; a text page prints it at 20 an inch.
                segments[i].asGraphics = !fitted && setup_.render == Render::mixed;
                if (segments[i].asGraphics) masks_[segments[i].mask] = WordBox{};
            }
            start = end;
        }
        std::erase_if(segments, [](const Segment& s) { return s.asGraphics; });
    }
    std::erase_if(rows_, [](const auto& row) { return row.second.empty(); });
}

std::vector<std::uint8_t> TextPages::Impl::rowBytes(const std::vector<Segment>& segments) {
    std::vector<std::uint8_t> bytes;
    const std::uint32_t mostColumns =
        std::uint32_t{profile_.width} * kColumnsPerInch / profile_.resolution[0];
    long headColumn = 0;  // where the words so far end, in ESC $ columns
    for (const Segment& segment : segments) {
        appendFontChange(font_, segment.choice, &bytes);
        font_ = segment.choice;
        // A word of text too small for the narrowest face ends past its room: the next
        // starts a column after it rather than printing over it.
        const auto column = static_cast<std::uint32_t>(std::clamp<long>(
            std::max(std::lround(segment.left * kColumnsPerInch), headColumn), 0, mostColumns));
        if (!segment.follows) {
            for (std::uint8_t byte :
                 {std::uint8_t{0x1B}, std::uint8_t{'$'}, static_cast<std::uint8_t>(column & 0xFF),
                  static_cast<std::uint8_t>(column >> 8)}) {
                bytes.push_back(byte);
            }
        }
        if (segment.underlined) bytes.insert(bytes.end(), {0x1B, '-', 1});
        bytes.insert(bytes.end(), segment.bytes.begin(), segment.bytes.end());
        if (segment.underlined) bytes.insert(bytes.end(), {0x1B, '-', 0});
        const double printed =
            segment.choice.proportional
                ? segment.proportionalInches * (segment.choice.doubleWidth ? 2 : 1)
                : double(segment.glyphEnds.size()) * fixedCharacterInches(segment.choice);
        headColumn =
            segment.follows || segment.underlined
                ? headColumn
                : long(std::ceil((column / double(kColumnsPerInch) + printed) * kColumnsPerInch -
                                 kRoundingSlack)) +
                      1;
    }
    bytes.push_back(kCarriageReturn[0]);
    return bytes;
}

void TextPages::Impl::addRules(std::vector<std::uint8_t>* colours, std::uint32_t width,
                               std::uint32_t rows, std::uint32_t sheetTop) {
    const double dpiX = profile_.resolution[0], dpiY = profile_.resolution[1];
    RuleShape shape;
    shape.leastLength = static_cast<std::uint32_t>(dpiX * kShortestRuleInches);
    shape.mostRows = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(dpiY / kRulesPerInch));
    shape.colour = static_cast<std::uint8_t>(halftone_.fourColour ? hostif::colour::black
                                                                  : hostif::colour::mono);
    const double drop = (kBaselineBelowTopPinInches + kUnderlineBelowBaselineInches) * feedPerInch_;
    for (const RuleLine& rule : takeRuleLines(*colours, width, rows, shape)) {
        // The underline's top on the rule's top row: a text line that high.
        const std::int64_t head = std::max<std::int64_t>(
            0, std::llround((sheetTop + rule.top) / dpiY * feedPerInch_ - drop));
        const double left =
            std::lround(rule.left / dpiX * kColumnsPerInch) / double(kColumnsPerInch);
        // Blanks of 17.1 (7/120 in) and 20 (6/120 in) an inch make up the length in 1/120 in.
        const long length = std::lround(((rule.right + 1) / dpiX - left) * 120);
        long twenty = 0;
        while (twenty < 7 && (length - 6 * twenty) % 7 != 0) ++twenty;
        long seventeen = (length - 6 * twenty) / 7;
        if (seventeen < 0 || (length - 6 * twenty) % 7 != 0) {
            seventeen = 0;
            twenty = std::lround(length / 6.0);
        }
        std::vector<Segment>& row = rows_[head];
        for (const auto& [pitch, count] : {std::pair{17, seventeen}, std::pair{20, twenty}}) {
            if (count <= 0) continue;
            Segment blanks;
            blanks.left = left;
            blanks.bytes.assign(static_cast<std::size_t>(count), ' ');
            blanks.choice = FontChoice{false, pitch, false, false, false, true};
            blanks.underlined = true;
            blanks.follows = !row.empty() && row.back().underlined && row.back().left == left;
            row.push_back(std::move(blanks));
        }
    }
}

bool TextPages::Impl::feedTo(std::int64_t position) {
    if (position <= position_) return true;
    const std::vector<std::uint8_t> feed =
        feedCommands(static_cast<std::uint32_t>(position - position_));
    position_ = position;
    return stream_.write(feed);
}

bool TextPages::Impl::gaveUp(Result* result, const std::string& why) {
    result->outcome.kind = JobOutcome::Kind::gaveUp;
    result->outcome.message = why;
    return false;
}

bool TextPages::Impl::printPass(const std::vector<std::uint8_t>& colours, std::uint32_t width,
                                const SweepBand& band, bool ownPass, Result* result) {
    // The pass goes out in pieces: each stretch of columns that holds dots, apart from the
    // next by a gap worth skipping, is a band of its own behind an ESC $ to its first
    // column, so that the head does not print blank columns across the page; all of them
    // in one sweep, one CR after the last. A piece starts on the ESC $ grid (1/60 in, a
    // whole number of dots on every bundled profile); a resolution it does not divide, or
    // a pass header that returns the head (CR, as two-pass modes begin each plane) and so
    // undoes the ESC $, prints the pass whole.
    const std::uint32_t dpiX = profile_.resolution[0];
    const bool headerReturns = std::ranges::find(passOnly_.variant0.passHeader, 0x0D) !=
                                   passOnly_.variant0.passHeader.end() ||
                               std::ranges::find(passOnly_.variant1.passHeader, 0x0D) !=
                                   passOnly_.variant1.passHeader.end();
    const std::uint32_t grid =
        dpiX % kColumnsPerInch == 0 && !headerReturns ? dpiX / kColumnsPerInch : 0;
    const std::uint32_t leastGap = std::max<std::uint32_t>(dpiX / kGapsPerInch, 1);
    std::vector<bool> inked(width, false);
    for (std::uint32_t y = band.firstRow; y < band.endRow; ++y) {
        const std::uint8_t* row = colours.data() + std::size_t{y} * width;
        for (std::uint32_t x = 0; x < width; ++x) inked[x] = inked[x] || row[x] != 0;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pieces;  // first and last column
    for (std::uint32_t x = 0; x < width; ++x) {
        if (!inked[x]) continue;
        if (!pieces.empty() && (grid == 0 || x - pieces.back().second <= leastGap)) {
            pieces.back().second = x;
        } else {
            pieces.push_back({x, x});
        }
    }
    for (auto [first, last] : pieces) {
        const std::uint32_t left = grid == 0 ? 0 : first / grid * grid;
        if (left > 0) {
            const std::uint32_t column = left / grid;
            const std::uint8_t move[] = {0x1B, '$', static_cast<std::uint8_t>(column & 0xFF),
                                         static_cast<std::uint8_t>(column >> 8)};
            if (!stream_.write(move)) return gaveUp(result, stream_.error());
        }
        if (!stream_.flush()) return gaveUp(result, stream_.error());
        // Rows above the band's first belong to the band above it.
        HeldRows held(colours, width, band.top, band.firstRow - band.top, left, last - left + 1);
        RasterPage raster(canvas_, held, static_cast<std::uint16_t>(last - left + 1),
                          band.endRow - band.top);
        PageJobOptions options = context_.pageJobOptions();
        options.formFeed = false;
        PageJob job(context_.host, passOnly_, options);
        const JobOutcome outcome = job.print(raster);
        // A band is one pass: a stop is taken between bands, by the sweep.
        if (outcome.kind != JobOutcome::Kind::done) {
            result->outcome = outcome;
            return false;
        }
    }
    if (ownPass && !stream_.write(kCarriageReturn)) return gaveUp(result, stream_.error());
    return true;
}

TextPages::Result TextPages::Impl::print(const image::InputFile& file, const image::Picture& page,
                                         const Placement& placement) {
    Result result;
    if (stopAsked()) {
        result.outcome.stopped = true;  // a page not begun stays unprinted
        return result;
    }
    std::size_t unprintable = 0;
    char32_t firstUnprintable = 0;
    layOut(page, placement, &unprintable, &firstUnprintable);
    if (rows_.empty()) {
        context_.warnings.push_back(
            file.message(page, "has no text (a scan?); it prints as graphics"));
        result.noText = true;
        return result;
    }
    if (unprintable > 0) {
        context_.warnings.push_back(file.message(
            page, plural(unprintable, " character has no printer character and prints",
                         " characters have no printer character and print") +
                      " as '?' (the first: " + describeCharacter(firstUnprintable) + ")"));
    }
    if (printerData_->failed()) {
        result.outcome.kind = JobOutcome::Kind::badInput;
        result.outcome.message = "the memory budget does not hold the width table";
        return result;
    }
    chooseFonts();
    ConfigRestorer restorer{context_.host, profile_};
    if (!opened_) {
        if (!stream_.write(text_.opening)) {
            gaveUp(&result, stream_.error());
            return result;
        }
        opened_ = true;
        // What the opening set: the profile's face and pitch in its own quality.
        font_ = FontChoice{};
        font_.proportional = text_.proportional;
        font_.pitch = text_.proportional ? 10 : profile_.text.widthUnit / text_.fontWord;
        font_.draft = openingDraft_;
    }

    // The page rendered with the words blank: printed in mixed, measured in text.
    const image::PixelKind kind =
        halftone_.fourColour ? image::PixelKind::rgb : image::PixelKind::grey;
    PictureRows pictureRows(file, page, placement, halftone_, kind, setup_.pdfSliceBytes);
    const std::uint32_t width = placement.width;
    std::vector<std::uint8_t> colours;
    std::uint64_t leftOut = 0;
    const std::int64_t sheetUnits = std::int64_t{setup_.rowsPerSheet} * unitsPerRow_;
    const std::uint32_t pins = profile_.pins;

    for (std::uint32_t sheetTop = 0; sheetTop < placement.height; sheetTop += setup_.rowsPerSheet) {
        const std::uint32_t sheetRows = std::min(setup_.rowsPerSheet, placement.height - sheetTop);
        colours.assign(std::size_t{sheetRows} * width, 0);
        for (std::uint32_t y = 0; y < sheetRows; ++y) {
            std::span<std::uint8_t> row(colours.data() + std::size_t{y} * width, width);
            if (!pictureRows.next(row)) {
                result.fault = pictureRows.fault();
                return result;
            }
        }
        blankWords(colours, width, sheetRows, sheetTop, masks_);
        const bool mixed = setup_.render == Render::mixed;
        if (mixed) addRules(&colours, width, sheetRows, sheetTop);
        std::vector<bool> inkedRows(sheetRows, false);
        for (std::uint32_t y = 0; y < sheetRows; ++y) {
            const std::uint8_t* row = colours.data() + std::size_t{y} * width;
            const std::uint64_t dots = inkedDots(row, width);
            leftOut += dots;
            inkedRows[y] = mixed && dots > 0;
        }

        // One downward sweep: each text line at its place, with the graphics within the
        // head's reach of it in its pass, and the rest of the graphics in passes of their
        // own where they lie, in order of how far down they are.
        position_ = 0;
        bool printedOnSheet = false;
        const std::int64_t sheetStart = std::int64_t{sheetTop} * unitsPerRow_;
        const bool lastSheet = sheetTop + setup_.rowsPerSheet >= placement.height;
        const auto firstLine = rows_.lower_bound(sheetStart);
        const auto lineEnd = lastSheet ? rows_.end() : rows_.lower_bound(sheetStart + sheetUnits);
        std::vector<Rows::const_iterator> sheetLines;
        std::vector<SweepLine> sweepLines;
        for (auto line = firstLine; line != lineEnd; ++line) {
            const std::int64_t position = line->first - sheetStart;
            // A character taller than the head prints in two passes of its own.
            const bool tall = std::ranges::any_of(
                line->second, [](const Segment& s) { return s.choice.doubleHeight; });
            sheetLines.push_back(line);
            sweepLines.push_back({position, mixed && !tall});
        }
        // A sheet after the first that would print nothing (the rows a page holds past its
        // last whole pass) is not fed out blank.
        const bool anyInk = std::ranges::find(inkedRows, true) != inkedRows.end();
        if (sheetTop > 0 && !anyInk && sheetLines.empty()) continue;
        for (const SweepBand& band : planSweep(inkedRows, sweepLines, pins, unitsPerRow_)) {
            if (stopAsked()) break;
            const std::int64_t at =
                band.line ? sweepLines[*band.line].position : std::int64_t{band.top} * unitsPerRow_;
            if (!feedTo(at)) {
                gaveUp(&result, stream_.error());
                return result;
            }
            if (band.firstRow < band.endRow &&
                !printPass(colours, width, band, !band.line.has_value(), &result)) {
                return result;
            }
            if (band.line && !stream_.write(rowBytes(sheetLines[*band.line]->second))) {
                gaveUp(&result, stream_.error());
                return result;
            }
            printedOnSheet = true;
        }
        const std::uint32_t passesOnSheet = (sheetRows + pins - 1) / pins;
        const bool stopped = stopAsked();
        bool ended = true;
        if (setup_.feeder != nullptr && !stopped) {
            const auto rest =
                static_cast<std::uint32_t>(setup_.feeder->endPage(std::uint64_t(position_)));
            ended = stream_.write(feedCommands(rest));
        } else if (context_.options.formFeed && (printedOnSheet || !stopped)) {
            // A stop before anything printed on the sheet costs no blank sheet.
            ended = stream_.write(kFormFeed);
        } else if (!stopped) {
            // Without form feeds the next page starts below this one's last pass, as the
            // graphics put it.
            ended = feedTo(std::int64_t{passesOnSheet} * passFeed_);
        }
        if (!ended || !stream_.flush()) {
            gaveUp(&result, stream_.error());
            return result;
        }
        if (stopped) {
            result.outcome.stopped = true;
            return result;
        }
        ++result.sheets;
    }
    const double area = double(leftOut) / (double(profile_.resolution[0]) * profile_.resolution[1]);
    if (setup_.render == Render::text && area >= kLeastWarnedSquareInches) {
        context_.warnings.push_back(file.message(
            page, "--render text leaves out what is not text: " + squareInches(area) +
                      " square inches of ink (rules, pictures); --render mixed prints it"));
    }
    return result;
}

TextPages::TextPages(JobContext& context, RasterCanvas& canvas,
                     const image::HalftoneOptions& halftone, const TextPagesSetup& setup)
    : impl_(std::make_unique<Impl>(context, canvas, halftone, setup)) {}

TextPages::~TextPages() = default;

TextPages::Result TextPages::print(const image::InputFile& file, const image::Picture& page,
                                   const Placement& placement) {
    return impl_->print(file, page, placement);
}

}  // namespace host
