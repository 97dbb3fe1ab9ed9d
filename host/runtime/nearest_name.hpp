// The name a user most likely meant when what they typed names nothing: the "did you mean"
// of an unknown option or profile.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {

// Edits (insertions, deletions, substitutions) that turn `a` into `b`.
std::size_t editDistance(const std::string& a, const std::string& b);

// The first of `names` nearest to `typed` that is two edits from it at most, or that starts
// with it (4 characters or more): a typo or a cut-short name rather than another word.
// Nothing when none is that close.
std::optional<std::string> nearestName(const std::string& typed,
                                       const std::vector<std::string>& names);

}  // namespace host
