// The words of the text job: one input line's characters as printer bytes, split into
// words and the spaces between them, each word measured by the module's measureText.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/runtime/driver_calls.hpp"
#include "host/runtime/host.hpp"
#include "host/text/text_layout.hpp"

namespace host {

// Measures printer text with the module, through a run in host memory.
class TextMeasurer {
  public:
    explicit TextMeasurer(Host& host);

    // Width of `bytes`, whose characters end at `glyphEnds`; the placeholders in them are
    // filled in. Measured in runs of at most 256 characters, so that no run's u16 result
    // can wrap (a character measures at most 255).
    std::uint32_t measure(std::vector<std::uint8_t>& bytes,
                          const std::vector<std::uint32_t>& glyphEnds);
    // One character's bytes, measured on their own.
    std::uint16_t measureRun(std::uint8_t* bytes, std::uint16_t length);

    static constexpr std::uint16_t kRunBytes = 4096;
    static constexpr std::size_t kCharactersPerRun = 256;

  private:
    Host& host_;
    DriverCalls driver_;
    Addr run_;
};

struct WordSettings {
    bool proportional = false;
    std::uint32_t lineWidth = 0;   // words wider than this get their characters' widths
    std::uint32_t spaceWidth = 0;  // what one space measures
};

// Characters that no printer character holds, printed as '?'.
struct Unprintable {
    std::size_t count = 0;
    char32_t first = 0;
};

constexpr int kTabStop = 8;                  // tabs advance to the next multiple of 8 characters
constexpr std::size_t kMostOverstrikes = 8;  // backspace overstrikes kept on one character

// Splits the characters of an input line (or of one strike of it, up to a CR) into pieces.
// A backspace overstrikes the character before it with the one after it: in proportional
// fonts through a placeholder ESC \ nL nH that measureText fills in, in fixed pitch through
// the BS itself.
std::vector<TextPiece> makePieces(std::u32string_view characters, const WordSettings& settings,
                                  TextMeasurer& measurer, Unprintable* unprintable);

}  // namespace host
