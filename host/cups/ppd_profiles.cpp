/*
 * Scans a PPD's text line by line for the profile, default and paper size keywords, and answers
 * lookups from what it kept. Parsing never fails: a line that is malformed or has another keyword
 * is passed over, and only the reader of a file insists that at least one profile was named. The
 * lookups differ when a choice is unknown: the one for jobs without a raster falls back to the
 * default profile, while the one for a raster reports an error.
 */
#include "host/cups/ppd_profiles.hpp"

#include <sstream>

#include "host/runtime/whole_file.hpp"

namespace host {

namespace {

constexpr std::string_view kKeyword = "*pinprintProfile";
constexpr std::string_view kDefaultResolution = "*DefaultResolution:";
constexpr std::string_view kDefaultPageSize = "*DefaultPageSize:";
constexpr std::string_view kPaperDimension = "*PaperDimension ";

// Strips spaces only, not tabs. A value of nothing but spaces becomes empty, as the first erase
// then removes it all.
std::string trimmed(std::string value) {
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of(' ') + 1);
    return value;
}

// `*PaperDimension A4/A4: "595 842"`: the size's keyword and its width and length.
void readPaperDimension(std::string_view line,
                        std::map<std::string, PpdProfiles::PaperSize>* sizes) {
    line.remove_prefix(kPaperDimension.size());
    const std::size_t colon = line.find(':');
    const std::size_t open = line.find('"');
    if (colon == std::string_view::npos || open == std::string_view::npos || open < colon) return;
    // The keyword ends at the slash before the translation or, without one, at the colon: both
    // "A4/A4:" and "A4:" give "A4".
    const std::string keyword(line.substr(0, std::min(line.find('/'), colon)));
    PpdProfiles::PaperSize size;
    std::istringstream numbers{std::string(line.substr(open + 1))};
    // Reading the second number stops at the closing quote. A size that is missing, zero or
    // negative is dropped, so a lookup finds positive sizes only.
    if (numbers >> size.widthPoints >> size.lengthPoints && size.widthPoints > 0 &&
        size.lengthPoints > 0) {
        (*sizes)[keyword] = size;
    }
}

// The quoted value of a PPD line `*KEY[ OPTION]: "VALUE"`, and its option keyword.
bool splitLine(std::string_view line, std::string* option, std::string* value) {
    line.remove_prefix(kKeyword.size());
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view head = line.substr(0, colon);
    std::string_view tail = line.substr(colon + 1);
    while (!head.empty() && head.front() == ' ') head.remove_prefix(1);
    const std::size_t open = tail.find('"');
    const std::size_t close = tail.rfind('"');
    // Equal positions mean a single quote mark, so the value does not close on this line. An empty
    // pair of quotes passes and gives an empty value.
    if (open == std::string_view::npos || close == open) return false;
    *option = std::string(head);
    *value = std::string(tail.substr(open + 1, close - open - 1));
    return true;
}

}  // namespace

PpdProfiles PpdProfiles::parse(const std::string& text) {
    PpdProfiles profiles;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // getline leaves the carriage return of a CRLF file, and the trimming below strips only
        // spaces: a default resolution that kept it would match no key.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, kDefaultResolution.size(), kDefaultResolution) == 0) {
            std::string value = line.substr(kDefaultResolution.size());
            value.erase(0, value.find_first_not_of(' '));
            value.erase(value.find_last_not_of(' ') + 1);
            profiles.defaultResolution_ = value;
            continue;
        }
        if (line.compare(0, kDefaultPageSize.size(), kDefaultPageSize) == 0) {
            profiles.defaultPageSize_ = trimmed(line.substr(kDefaultPageSize.size()));
            continue;
        }
        if (line.compare(0, kPaperDimension.size(), kPaperDimension) == 0) {
            readPaperDimension(line, &profiles.paperSizes_);
            continue;
        }
        if (line.compare(0, kKeyword.size(), kKeyword) != 0) continue;
        // "*pinprintProfileX" is another keyword.
        if (line.size() > kKeyword.size() && line[kKeyword.size()] != ' ' &&
            line[kKeyword.size()] != ':') {
            continue;
        }
        std::string option;
        std::string value;
        if (!splitLine(line, &option, &value)) continue;
        if (option.empty()) {
            profiles.default_ = value;
        } else {
            // When an option is repeated, its last line wins, as it does for the default above.
            profiles.byChoice_[option] = value;
        }
    }
    return profiles;
}

std::optional<PpdProfiles> PpdProfiles::read(const std::string& path, std::string* error) {
    std::string text;
    std::string reason;
    if (!readWholeFile(path, &text, &reason)) {
        *error = path + ": cannot read the PPD: " + reason;
        return std::nullopt;
    }
    PpdProfiles profiles = parse(text);
    profiles.path_ = path;
    // Either kind is enough, so the default profile can still be empty after a successful read.
    if (profiles.default_.empty() && profiles.byChoice_.empty()) {
        *error = path + ": the PPD names no *pinprintProfile; make the queue with a pinprint PPD";
        return std::nullopt;
    }
    return profiles;
}

std::optional<PpdProfiles::PaperSize> PpdProfiles::paperSize(const std::string& choice) const {
    const auto found = paperSizes_.find(choice.empty() ? defaultPageSize_ : choice);
    if (found == paperSizes_.end()) return std::nullopt;
    return found->second;
}

std::string PpdProfiles::forResolution(const std::string& choice) const {
    const std::string resolution = choice.empty() ? defaultResolution_ : choice;
    // An empty choice with a default of "180x180dpi" looks up "180x180dpi.Gray". CMYK keys are not
    // tried, even when only they exist for the resolution.
    if (const auto found = byChoice_.find(resolution + ".Gray"); found != byChoice_.end()) {
        return found->second;
    }
    return default_;
}

std::optional<std::string> PpdProfiles::forRaster(const RasterFormat& format,
                                                  std::string* error) const {
    // A CMYK raster at 180 x 180 looks up "180x180dpi.CMYK"; other colours, RGB among them, take
    // the ".Gray" key. No default stands in for a missing key, since the raster is already drawn
    // at its resolution.
    const std::string choice = format.resolutionKeyword() + (format.colour() ? ".CMYK" : ".Gray");
    if (const auto found = byChoice_.find(choice); found != byChoice_.end()) return found->second;
    std::string offered;
    for (const auto& [key, stem] : byChoice_) offered += (offered.empty() ? "" : ", ") + key;
    *error = "the raster is " + std::string(format.colour() ? "CMYK" : "grey") + " at " +
             format.resolutionKeyword() + ", and " + (path_.empty() ? "the PPD" : path_) +
             " has no profile for it (it has " + (offered.empty() ? "none" : offered) + ")";
    return std::nullopt;
}

}  // namespace host
