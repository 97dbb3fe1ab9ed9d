/*
 * Picks the candidate with the fewest edits from the typed text, scoring each one on its own.
 */
#include "host/runtime/nearest_name.hpp"

#include <algorithm>

namespace host {

std::size_t editDistance(const std::string& a, const std::string& b) {
    // One row of the distance table is enough: before pass i, row[j] holds the edits from the
    // first i - 1 characters of a to the first j of b.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten, as the next column needs it as its diagonal.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::optional<std::string> nearestName(const std::string& typed,
                                       const std::vector<std::string>& names) {
    std::optional<std::string> nearest;
    std::size_t nearestDistance = 0;
    for (const std::string& name : names) {
        const std::size_t distance = editDistance(typed, name);
        const bool close = distance <= 2 || (typed.size() >= 4 && name.starts_with(typed));
        // Strictly less, so the earlier name wins a tie.
        if (close && (!nearest || distance < nearestDistance)) {
            nearest = name;
            nearestDistance = distance;
        }
    }
    return nearest;
}

}  // namespace host
