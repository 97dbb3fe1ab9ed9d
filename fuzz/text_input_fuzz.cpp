// Fuzz target for the text job's input: strict UTF-8 decoding, each line's words measured by
// the module and laid out, then the whole job through the real host. The last byte picks
// proportional or fixed pitch (bit 0), justification (bit 1, proportional only) and one of
// four line widths (bits 2-3), the narrow ones breaking most words between characters.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_host.hpp"
#include "fuzz/utf8_checks.hpp"
#include "host/profile/profile.hpp"
#include "host/text/text_encoding.hpp"
#include "host/text/text_job.hpp"
#include "host/text/text_layout.hpp"
#include "host/text/text_setup.hpp"
#include "host/text/text_words.hpp"

namespace {

using fuzz::check;
using host::TextLine;
using host::TextPiece;

constexpr const char* kInputName = "fuzz.txt";

// Printable width in dots and horizontal resolution: 8 in, 1 in and 1/10 in at 180 dpi make
// lines of 2880, 360 and 36 width units; one dot at 65535 dpi makes a line of none.
constexpr std::uint16_t kGeometries[4][2] = {{1440, 180}, {180, 180}, {18, 180}, {1, 0xFFFF}};

// The bundled profile with the shipped width table, read once.
const host::Profile& bundledProfile() {
    static const host::Profile profile = [] {
        host::ProfileError error;
        auto loaded = host::loadProfile(host::resolveProfilePath("lq-180"), &error);
        check(loaded.has_value(), "the bundled lq-180 profile loads");
        return *loaded;
    }();
    return profile;
}

bool isWord(const TextPiece& piece) {
    return piece.kind == TextPiece::Kind::word;
}

// A word wider than a line carries its characters' ends and widths, which add up to it.
void checkPieces(const std::vector<TextPiece>& pieces) {
    for (const TextPiece& piece : pieces) {
        if (piece.glyphWidths.empty()) continue;
        check(piece.glyphEnds.size() == piece.glyphWidths.size(), "a width for every character");
        check(piece.glyphEnds.back() == piece.bytes.size(), "the last character ends the word");
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < piece.glyphWidths.size(); ++i) {
            check(i == 0 || piece.glyphEnds[i] > piece.glyphEnds[i - 1], "characters have bytes");
            sum += piece.glyphWidths[i];
        }
        check(sum == piece.width, "a word's characters add up to its width");
    }
}

// What justify promises: a wrapped line short of the limit, with a gap between two words,
// comes to within one unit of it in even steps; any other line is left alone.
void checkJustified(TextLine& line, std::uint32_t limit) {
    host::justify(&line, limit);
    std::uint32_t stretch = 0;
    bool betweenWords = false;
    bool afterWord = false;
    for (const TextPiece& piece : line.pieces) {
        check(piece.stretch % 2 == 0, "stretch goes in steps of two units");
        stretch += piece.stretch;
        betweenWords = betweenWords || (afterWord && !isWord(piece));
        afterWord = afterWord || isWord(piece);
    }
    if (line.wrapped && line.width < limit && betweenWords) {
        check(limit - line.width - stretch <= 1,
              "a justified line comes within a unit of the limit");
    } else {
        check(stretch == 0, "lines that did not wrap or cannot stretch keep their width");
    }
}

// Lines no wider than the limit but for a single character that is, every gap before a
// word on its line, and every word's bytes kept in order.
void checkLines(const std::vector<TextPiece>& pieces, std::vector<TextLine>& lines,
                std::uint32_t limit, bool justify) {
    check(!lines.empty(), "every input line lays out as a line at least");
    std::vector<std::uint8_t> wordsIn;
    std::vector<std::uint8_t> wordsOut;
    for (const TextPiece& piece : pieces) {
        if (isWord(piece)) wordsIn.insert(wordsIn.end(), piece.bytes.begin(), piece.bytes.end());
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        TextLine& line = lines[i];
        check(line.wrapped == (i + 1 < lines.size()), "every line but the last wrapped");
        std::uint32_t width = 0;
        for (std::size_t k = 0; k < line.pieces.size(); ++k) {
            const TextPiece& piece = line.pieces[k];
            width += piece.width;
            if (isWord(piece)) {
                wordsOut.insert(wordsOut.end(), piece.bytes.begin(), piece.bytes.end());
            } else {
                check(k + 1 < line.pieces.size() && isWord(line.pieces[k + 1]),
                      "a gap is kept only before a word on its line");
            }
        }
        check(width == line.width, "a line's width is its pieces'");
        const bool oneCharacter = line.pieces.size() == 1 && line.pieces[0].glyphWidths.size() == 1;
        check(line.width <= limit || oneCharacter,
              "only a character wider than the line passes the limit");
        if (justify) checkJustified(line, limit);
    }
    check(wordsIn == wordsOut, "the layout keeps every word's bytes in order");
}

// Lays out every strike of every line, split as the job splits them, with the host set up
// as the job sets it up.
void checkLayout(host::Host& host, const host::TextSetup& setup, const std::u32string& text,
                 bool justify) {
    const platform::MemHandle data = fuzz::givePrinterData(host, setup.printerData);
    host.setPitchFlag(setup.proportional ? 1 : 0);
    host.setCurrentFont(0);
    host.setFontWord(0, setup.fontWord);
    {
        host::TextMeasurer measurer(host);
        std::uint8_t space = ' ';
        const host::WordSettings words{setup.proportional, setup.lineWidth,
                                       measurer.measureRun(&space, 1)};
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find_first_of(U"\n\r\f", start), text.size());
            host::Unprintable unprintable;
            const auto pieces =
                host::makePieces(text.substr(start, end - start), words, measurer, &unprintable);
            checkPieces(pieces);
            auto lines = host::layOutLine(pieces, setup.lineWidth);
            checkLines(pieces, lines, setup.lineWidth, justify);
            start = end + 1;
        }
    }
    if (!platform::isNone(data)) {
        host.setPrinterData(0);
        host.freeMem(data, static_cast<std::uint16_t>(setup.printerData.size()));
    }
}

// The job prints what decodes and refuses what does not, before sending anything, with the
// line and byte of the first bad sequence; it gives back the memory it takes.
void checkJob(fuzz::FuzzHost& fh, const host::Profile& profile, std::string_view text,
              const host::TextJobOptions& options, const std::string& refusal) {
    std::vector<std::string> warnings;
    const host::JobOutcome outcome = host::printText(fh.host, profile, text, options, &warnings);
    if (refusal.empty()) {
        check(outcome.kind == host::JobOutcome::Kind::done, "text that decodes prints");
    } else {
        check(outcome.kind == host::JobOutcome::Kind::badInput && outcome.message == refusal,
              "text that does not decode is refused with the line and byte of its fault");
        check(fh.sink.bytes().empty(), "refused text sends nothing");
    }
    for (const std::string& warning : warnings) {
        check(warning.rfind(std::string(kInputName) + ":", 0) == 0 &&
                  warning.find_first_of("\r\n") == std::string::npos,
              "a warning is one line naming the input");
    }
    check(fh.host.memory().blocksHeld() == 0, "the job gives back the width table's block");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t choice = data[size - 1];
    const std::string_view text(reinterpret_cast<const char*>(data), size - 1);

    host::Profile profile = bundledProfile();
    profile.width = kGeometries[(choice >> 2) & 3][0];
    profile.resolution[0] = kGeometries[(choice >> 2) & 3][1];
    host::TextJobOptions options;
    options.inputName = kInputName;
    options.fixedPitch = (choice & 1) == 0;
    options.justify = !options.fixedPitch && (choice & 2) != 0;
    std::string error;
    const auto setup = host::makeTextSetup(profile, options.fixedPitch, &error);
    check(setup.has_value(), "the bundled profile sets up the text job");

    std::u32string decoded;
    const std::string refusal = fuzz::checkDecoding(text, kInputName, &decoded);
    fuzz::FuzzHost fh;
    if (refusal.empty()) checkLayout(fh.host, *setup, decoded, options.justify);
    checkJob(fh, profile, text, options, refusal);
    return 0;
}
