/*
 * Offers printer profiles to PAPPL as drivers. profileDrivers loads them into one list kept for
 * the whole run and hands PAPPL their names; driverCallback later searches that same list, so
 * profileDrivers has to run first. On a match describeProfile turns the profile into PAPPL's
 * driver data, and the callback then adds the raster and identify callbacks. A refused device, an
 * unknown name or a profile that fits no paper is logged and gives false.
 */
#include "app/profile_driver.hpp"

#include <cstring>
#include <deque>

#include "app/document_formats.hpp"
#include "app/file_device.hpp"
#include "app/identify.hpp"
#include "app/printer_id_tap.hpp"
#include "app/raster_callbacks.hpp"

namespace app {

namespace {

// Paper for an 8-inch carriage: US fanfold (continuous 8.5 x 11 in), European fanfold
// (8.5 x 12 in), A4 and legal cut sheets, and a continuous address label. A medium is
// offered when its width inside the side margins fits the printable width.
struct Medium {
    // PAPPL's driver data gets this pointer itself, not a copy, so the name has to be a string
    // that lasts, as a literal does.
    const char* pwgName;
    const char* type;
};
// The order matters: the first entry that fits the printer becomes both the ready medium and the
// default one.
constexpr Medium kMedia[] = {
    {"na_letter_8.5x11in", "continuous"},
    {"na_fanfold-eur_8.5x12in", "continuous"},
    {"na_fanfold-us_11x14.875in", "continuous"},
    {"iso_a4_210x297mm", "stationery"},
    {"na_legal_8.5x14in", "stationery"},
    {"oe_address-label_3.5x1.125in", "labels-continuous"},
};
constexpr const char* kMediaTypes[] = {"continuous", "labels-continuous", "stationery"};

// Profiles are read once per driver name and kept, so that the strings PAPPL holds on to
// stay valid for the whole run.
std::deque<host::Profile>& loadedProfiles() {
    // A deque, because push_back leaves its existing elements where they are. A vector would move
    // the profiles as it grows, and a short string stored inside its own object would change
    // address under the pointers PAPPL was given.
    static std::deque<host::Profile> profiles;
    return profiles;
}

// Compares in dots, multiplied out by 2540 (1/100 mm per inch) to stay in whole numbers, with half
// a dot of tolerance. At 60 dpi and 480 dots, letter paper (21590) leaves 20320 between the
// margins, exactly 480 dots, and fits; 11-inch fanfold (27940) leaves 26670, needs 630 dots and
// does not.
bool fitsPrintableWidth(const pwg_media_t& size, const host::Profile& profile) {
    const long insideMargins = size.width - 2L * kSideMargin;  // 1/100 mm
    return insideMargins > 0 &&
           insideMargins * profile.resolution[0] <= long{profile.width} * 2540 + 2540 / 2;
}

}  // namespace

std::vector<pappl_pr_driver_t> profileDrivers() {
    std::vector<pappl_pr_driver_t> drivers;
    for (const std::string& stem : host::bundledProfiles()) {
        host::ProfileError error;
        auto profile = host::loadProfileValue(stem, &error);
        if (!profile) continue;  // a broken bundled profile is no driver
        loadedProfiles().push_back(std::move(*profile));
        // The pointers must come from the stored profile: the local one has been moved from and
        // ends with this pass.
        const host::Profile& kept = loadedProfiles().back();
        drivers.push_back({kept.stem.c_str(), kept.name.c_str(), nullptr, nullptr});
    }
    return drivers;
}

bool describeProfile(const host::Profile& profile, pappl_pr_driver_data_t* data) {
    std::strncpy(data->make_and_model, profile.name.c_str(), sizeof data->make_and_model - 1);
    data->kind = PAPPL_KIND_DOCUMENT;
    data->ppm = 1;
    data->format = kDriverFormat;
    data->orient_default = IPP_ORIENT_NONE;
    data->quality_default = IPP_QUALITY_NORMAL;
    data->content_default = PAPPL_CONTENT_AUTO;
    data->scaling_default = PAPPL_SCALING_AUTO;
    data->sides_supported = PAPPL_SIDES_ONE_SIDED;
    data->sides_default = PAPPL_SIDES_ONE_SIDED;

    data->num_resolution = 1;
    data->x_resolution[0] = data->x_default = profile.resolution[0];
    data->y_resolution[0] = data->y_default = profile.resolution[1];

    data->raster_types = PAPPL_PWG_RASTER_TYPE_BLACK_1 | PAPPL_PWG_RASTER_TYPE_BLACK_8 |
                         PAPPL_PWG_RASTER_TYPE_SGRAY_8;
    // Colour only adds to the black and grey raster types above, so a colour printer still takes
    // those pages.
    if (profile.colour) {
        data->raster_types |= PAPPL_PWG_RASTER_TYPE_SRGB_8;
        data->ppm_color = 1;
        data->color_supported = PAPPL_COLOR_MODE_AUTO | PAPPL_COLOR_MODE_COLOR |
                                PAPPL_COLOR_MODE_MONOCHROME | PAPPL_COLOR_MODE_BI_LEVEL;
        data->color_default = PAPPL_COLOR_MODE_COLOR;
    } else {
        data->color_supported = PAPPL_COLOR_MODE_MONOCHROME | PAPPL_COLOR_MODE_BI_LEVEL;
        data->color_default = PAPPL_COLOR_MODE_MONOCHROME;
    }

    data->left_right = kSideMargin;
    data->bottom_top = 0;  // continuous paper: the printer prints from the top of form on
    data->num_media = 0;
    for (const Medium& medium : kMedia) {
        const pwg_media_t* size = pwgMediaForPWG(medium.pwgName);
        if (size && fitsPrintableWidth(*size, profile))
            data->media[data->num_media++] = medium.pwgName;
    }
    // The fields set so far stay set on this return, so the caller must not use the data after
    // false.
    if (data->num_media == 0) return false;

    data->num_source = 1;
    data->source[0] = "main";
    data->num_type = 0;
    for (const char* type : kMediaTypes) data->type[data->num_type++] = type;

    // Needs no null check: a name enters the media list only after this same lookup found it.
    const pwg_media_t* first = pwgMediaForPWG(data->media[0]);
    pappl_media_col_t& ready = data->media_ready[0];
    // Zeroing first ends the strings below, whose copies stop one byte short of the field, and
    // leaves the top and bottom margins at 0, in line with bottom_top.
    std::memset(&ready, 0, sizeof ready);
    std::strncpy(ready.size_name, first->pwg, sizeof ready.size_name - 1);
    std::strncpy(ready.source, data->source[0], sizeof ready.source - 1);
    std::strncpy(ready.type, kMedia[0].type, sizeof ready.type - 1);
    ready.size_width = first->width;
    ready.size_length = first->length;
    ready.left_margin = ready.right_margin = kSideMargin;
    data->media_default = ready;
    return true;
}

bool driverCallback(pappl_system_t* system, const char* driverName, const char* deviceUri,
                    const char* /*deviceId*/, pappl_pr_driver_data_t* data, ipp_t** /*attributes*/,
                    void* /*context*/) {
    // Every printer is made here, from a request, the web pages or the saved state.
    if (const auto refused = deviceUri ? deviceRefusal(deviceUri) : std::nullopt) {
        papplLog(system, PAPPL_LOGLEVEL_ERROR, "%s", refused->c_str());
        return false;
    }
    notePrinterBeingCreated(system);
    for (const host::Profile& profile : loadedProfiles()) {
        // The stem is what profileDrivers registered as the driver's name, so the two have to
        // match exactly.
        if (profile.stem != driverName) continue;
        if (!describeProfile(profile, data)) {
            papplLog(system, PAPPL_LOGLEVEL_ERROR, "Profile '%s' fits none of the paper sizes.",
                     driverName);
            return false;
        }
        installRasterCallbacks(data);
        data->identify_cb = identifyPrinter;
        data->identify_supported = PAPPL_IDENTIFY_ACTIONS_SOUND;
        data->identify_default = PAPPL_IDENTIFY_ACTIONS_SOUND;
        return true;
    }
    papplLog(system, PAPPL_LOGLEVEL_ERROR, "No bundled profile is named '%s'.", driverName);
    return false;
}

}  // namespace app
