// The text job: text (UTF-8, or another charset converted to it) wrapped to the profile's printable
// width, every word measured by the module's measureText, and printed as an ESC/P text stream
// through sendBytes, with the module's moveRight for justification and flushLine for overprinting.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/job/page_job.hpp"
#include "host/job/retry.hpp"
#include "host/profile/profile.hpp"
#include "host/runtime/host.hpp"
#include "host/text/text_charset.hpp"
#include "host/text/text_setup.hpp"

namespace host {

// How a text prints, as its user chose (the text's part of the print options every front
// end fills in).
struct TextChoices {
    bool justify = false;     // stretch every wrapped line to the margin (proportional)
    bool fixedPitch = false;  // print in fixed pitch even where a width table exists
    bool wrap = true;         // false: a line wider than the page is cut after its last word
                              // that fits
    TextPageOptions page;     // pitch, spacing and margins other than the profile's
    TextCharset charset = TextCharset::utf8;  // what the text's bytes are in
};

struct TextJobOptions : TextChoices {
    std::string inputName = "-";  // for messages
    bool formFeed = true;         // eject the last page
    RetryPolicy retry;
    // Asked before each printed line and page break; once true (a cancelled job), the job
    // prints no more lines: the lines already printed are sent whole, the page they are on
    // is ejected (with formFeed; a page with nothing printed on it is not), and the outcome
    // says stopped. A job stopped before it starts sends nothing.
    std::function<bool()> stopRequested;
};

// Prints `text` with the module loaded into `host`, whose sink takes the stream. Input lines
// are kept; a line wider than the page wraps between words. A CR inside a line starts a
// strike printed over the line; a backspace overstrikes one character; a form feed starts a
// new page. Warnings (one line each, naming the input line) are added to `warnings`.
JobOutcome printText(Host& host, const Profile& profile, std::string_view text,
                     const TextJobOptions& options, std::vector<std::string>* warnings);

}  // namespace host
