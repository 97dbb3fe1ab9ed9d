// A draw script as a page: gives each strip the commands that reach it, clipped to the
// strip and to the drawing area.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "host/draw/draw_script.hpp"
#include "host/job/page_job.hpp"
#include "host/profile/profile.hpp"
#include "host/runtime/host.hpp"

namespace host {

// Why `profile` cannot print draw scripts, as one line naming its file and field; nothing
// when it can. A two-pass profile cannot: the module draws a line, span or fill into every
// plane of its colour at once, so its dots cannot be split into alternate columns exactly.
std::optional<std::string> drawProfileProblem(const Profile& profile);

// The limits scripts are read with on `profile`. A script without a `page` command is as
// wide as the printable width and as tall as the whole passes that fit in the page length:
// every pass advances the paper, so one pass more would run it past the page's end and the
// form feed would then eject a blank sheet.
ScriptLimits drawLimits(const Profile& profile);

class DrawPage : public PageSource {
  public:
    // `pins` sets the drawing area's height: whole passes.
    DrawPage(Host& host, const DrawScript& script, std::uint16_t pins);

    std::uint16_t widthDots() const override { return script_.width; }
    std::uint32_t heightRows() const override { return areaRows_; }
    void drawStrip(DeviceOps& ops, std::uint16_t top, std::uint16_t rows) override;

  private:
    struct PlacedPattern {
        Addr descriptor;  // PatternDesc in host memory; startRow and startBit set per fill
        Addr bits;
    };
    const PlacedPattern& place(const Pattern& pattern);

    Host& host_;
    const DrawScript& script_;
    std::uint32_t areaWidth_;
    std::uint32_t areaRows_;
    std::map<const Pattern*, PlacedPattern> placed_;
};

}  // namespace host
