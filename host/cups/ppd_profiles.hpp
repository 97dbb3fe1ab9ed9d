// Which printer profile prints a raster, as the queue's PPD says in its *pinprintProfile
// lines (scripts/make_ppds.py writes them):
//
//   *pinprintProfile: "lq-180"                   the default choice's profile
//   *pinprintProfile 180x180dpi.Gray: "lq-180"   a grey or black raster at 180 x 180 dpi
//   *pinprintProfile 180x180dpi.CMYK: "lq-180-colour"
#pragma once

#include <map>
#include <optional>
#include <string>

#include "host/cups/raster_format.hpp"

namespace host {

class PpdProfiles {
  public:
    // Reads the lines from a PPD file; nothing, with `error` naming the file, when it cannot
    // be read or names no profile.
    static std::optional<PpdProfiles> read(const std::string& path, std::string* error);
    static PpdProfiles parse(const std::string& text);

    const std::string& defaultProfile() const { return default_; }
    // The grey profile of a Resolution choice ("180x180dpi"; empty for the PPD's default
    // resolution), for jobs without a raster; the default profile when there is none.
    std::string forResolution(const std::string& choice) const;
    // The profile of a raster of this format; nothing, with `error` saying what the PPD
    // offers, when it has none for the format.
    std::optional<std::string> forRaster(const RasterFormat& format, std::string* error) const;

    // The paper of a PageSize choice ("A4"; empty for the PPD's default) in points, from its
    // *PaperDimension line; nothing when the PPD has no such size.
    struct PaperSize {
        double widthPoints = 0;
        double lengthPoints = 0;
    };
    std::optional<PaperSize> paperSize(const std::string& choice) const;

  private:
    std::string path_;
    std::string default_;
    std::string defaultResolution_;
    std::map<std::string, std::string> byChoice_;  // "180x180dpi.Gray" -> "lq-180"
    std::string defaultPageSize_;
    std::map<std::string, PaperSize> paperSizes_;  // "A4" -> 595 x 842
};

}  // namespace host
