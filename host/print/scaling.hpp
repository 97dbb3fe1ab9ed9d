// How a document page or picture is sized to the paper, with IPP's print-scaling keywords,
// which pinprint print, the CUPS filters and the printer application all take:
//   auto  a page that fits the paper prints at its own size; one that does not shrinks,
//         keeping its shape, to fit both the printable width and the page length
//   fit   scaled up or down to fit both, keeping its shape
//   fill  scaled to cover both, keeping its shape; what lies beyond is cut off evenly
//   none  its own size, shrunk to the printable width only; a longer page flows onto
//         further sheets
#pragma once

#include <optional>
#include <string_view>

namespace host {

enum class Scaling { automatic, fit, fill, none };

constexpr const char* kScalingChoices = "auto, fit, fill or none";

// "auto", "fit", "fill" or "none", exactly; nothing for anything else.
std::optional<Scaling> scalingNamed(std::string_view keyword);

}  // namespace host
