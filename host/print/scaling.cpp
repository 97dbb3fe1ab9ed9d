/*
 * Matches the keyword exactly, case included, so "Fit" gives nullopt, which the caller has to
 * handle.
 */
#include "host/print/scaling.hpp"

namespace host {

std::optional<Scaling> scalingNamed(std::string_view keyword) {
    if (keyword == "auto") return Scaling::automatic;
    if (keyword == "fit") return Scaling::fit;
    if (keyword == "fill") return Scaling::fill;
    if (keyword == "none") return Scaling::none;
    return std::nullopt;
}

}  // namespace host
