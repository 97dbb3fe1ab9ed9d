// The options of how a job prints, read the same way in every front end: pinprint's flags
// (--dither fs), CUPS's job options (print-scaling=fit, page-left=36) and IPP's job
// attributes (page-ranges, copies, print-scaling, passed on to the printer application's
// worker) are each mapped by their front end to one of these options and a value in the
// forms below, which are checked, explained and set into the PrintOptions here.
//
// Values:
//   pages        PDF pages: "1-3,7", "4-"
//   dpi          a picture's own size: pixels an inch from 1 to 100000, or "file"
//   scale        dots a picture pixel, 0.01 to 100
//   scaling      auto, fit, fill or none (and IPP's auto-fit, which is auto)
//   dither       fs, ordered or threshold
//   gamma        0.1 to 10
//   render       how PDF pages print: graphics, text or mixed
//   textQuality  the quality text and mixed print characters in: letter or draft
//   pageLength   continuous forms: a length above 0 (11in, 297mm, 1980 dots)
//   copies       1 to 9999, each a whole run of the inputs
//   cpi          fixed pitch: 10, 12 or 15
//   lpi          lines an inch, 1 to 216
//   margins      TOP[,RIGHT,BOTTOM,LEFT] lengths, as CSS gives them (one for all four, two
//                for top and bottom then the sides)
//   marginTop ... marginLeft   one side's length (0.5in, 10mm, 36pt)
//   encoding     the text's charset: utf-8, latin1, cp437 or cp850 (and their other names)
//   justify, fixedPitch, wrap  true or false (yes, no, on, off)
#pragma once

#include <string>

#include "host/print/print_job.hpp"

namespace host {

enum class PrintOption {
    pages,
    dpi,
    scale,
    scaling,
    dither,
    gamma,
    render,
    textQuality,
    pageLength,
    copies,
    cpi,
    lpi,
    margins,
    marginTop,
    marginRight,
    marginBottom,
    marginLeft,
    encoding,
    justify,
    fixedPitch,
    wrap,
};

// The most copies a job makes (CUPS's own default MaxCopies).
constexpr int kMostCopies = 9999;
// The closest line spacing any printer's paper feed makes: one line each 1/216 in.
constexpr int kMostLinesPerInch = 216;

// Sets `option` from `value`. False, leaving `options` as they were, with a one-line
// `reason` ("choose fs, ordered or threshold") when the value is none the option takes; the
// front end says which option it was in its own words (printOptionMessage).
bool setPrintOption(PrintOptions& options, PrintOption option, const std::string& value,
                    std::string* reason);

// "--dither x: choose fs, ordered or threshold": the option as the front end spells it, the
// value and the reason.
std::string printOptionMessage(const std::string& spelled, const std::string& value,
                               const std::string& reason);

}  // namespace host
