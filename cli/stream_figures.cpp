/*
 * Runs a job's captured bytes through the previewer to work out what printing them took. The
 * profile's grid is read first, then its speeds, and both go into the render options. A failure at
 * any step is reported and returns false before a figure is written.
 */
#include "cli/stream_figures.hpp"

#include <cstdio>

#include "cli/job_options.hpp"
#include "preview/preview.hpp"

namespace cli {

bool reportStreamFigures(const std::string& stream, const host::Profile& profile) {
    std::string error;
    const auto tables = host::bundledProfileFolder(nullptr);
    const auto grid = preview::readProfileGrid(profile.path, &error, tables.value_or(""));
    // Without a grid the speeds are not read, so `error` still holds the first failure.
    const auto speeds = grid ? preview::readProfileSpeeds(profile.path, &error) : std::nullopt;
    if (!speeds) {
        reportError(error);
        return false;
    }
    preview::StreamStats stats;
    preview::RenderOptions options;
    options.grid = grid->grid;
    options.widthTable = grid->widthTable;
    options.speeds = *speeds;
    options.stats = &stats;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
    // The page pictures are not used; the result wanted is what the renderer leaves in `stats`.
    const preview::RenderResult result =
        preview::renderStream({bytes, stream.size()}, options,
                              [](const preview::PagePicture&, std::string*) { return true; });
    if (!result.error.empty()) {
        reportError("--stats: " + result.error);
        return false;
    }
    std::fputs(preview::describeStats(stats).c_str(), stderr);
    return true;
}

}  // namespace cli
