/*
 * Parses the name of a selection mode and merges newly picked ids into a current selection. Both
 * functions leave their inputs untouched and return a new value, and ids keep their selection
 * order.
 */
#include "brush/SelectMode.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace velloran {

SelectMode parseSelectMode(const std::string& text) {
    if (text == "replace")
        return SelectMode::replace;
    if (text == "add")
        return SelectMode::add;
    if (text == "toggle")
        return SelectMode::toggle;
    if (text == "deselect")
        return SelectMode::deselect;
    throw std::invalid_argument("a selection mode is replace, add, toggle or deselect, not " +
                                text);
}

// With current {1, 2} and picked {2, 3, 3}, replace gives {2, 3, 3}, add {1, 2, 3}, toggle {1} and
// deselect {1}.
std::vector<uint64_t> combineSelection(const std::vector<uint64_t>& current,
                                       const std::vector<uint64_t>& picked, SelectMode mode) {
    switch (mode) {
    case SelectMode::replace:
        return picked;
    case SelectMode::add: {
        std::vector<uint64_t> result = current;
        // Starts with the current ids and grows with each append, so an id repeated within
        // `picked` is added once.
        std::unordered_set<uint64_t> held(current.begin(), current.end());
        for (const uint64_t id : picked)
            if (held.insert(id).second)
                result.push_back(id);
        return result;
    }
    case SelectMode::toggle: {
        std::vector<uint64_t> result = current;
        for (const uint64_t id : picked) {
            // Searches the list as changed so far, so an id picked twice is flipped twice: a 3
            // that was absent is appended, then removed again.
            const auto found = std::find(result.begin(), result.end(), id);
            if (found != result.end())
                result.erase(found);
            else
                result.push_back(id);
        }
        return result;
    }
    case SelectMode::deselect: {
        // The set is for lookup only; walking `current` is what preserves the order.
        const std::unordered_set<uint64_t> dropped(picked.begin(), picked.end());
        std::vector<uint64_t> result;
        for (const uint64_t id : current)
            if (!dropped.count(id))
                result.push_back(id);
        return result;
    }
    }
    return {};
}

} // namespace velloran
