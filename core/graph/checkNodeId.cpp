/*
 * Checks a node id in one pass from left to right and returns the message for the first problem
 * found.
 */
#include "graph/checkNodeId.h"

namespace velloran {

std::string checkNodeId(const std::string& id) {
    if (id.empty())
        return "a node needs an id (like \"yourname.soft_frizz\")";
    bool dotted = false;
    for (std::size_t k = 0; k < id.size(); ++k) {
        const char c = id[k];
        if (c == '.') {
            // Testing k == 0 first keeps id[k - 1] inside the text; the look back catches the
            // second dot of "a..b".
            if (k == 0 || k + 1 == id.size() || id[k - 1] == '.')
                return "the id '" + id + "' has an empty part between dots";
            dotted = true;
            continue;
        }
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!allowed)
            return "the id '" + id + "' may hold only a-z, 0-9, _ and - between dots";
    }
    // Every character has passed by now, so "frizz" fails only here.
    if (!dotted)
        return "the id '" + id +
               "' needs two parts or more joined by dots (like \"yourname.soft_frizz\")";
    return {};
}

} // namespace velloran
