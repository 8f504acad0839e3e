/*
 * Turns a kind number into its name by indexing a table laid out in LookKind order.
 */
#include "gpu/LookKind.h"

#include <array>

namespace velloran::gpu {

const char* lookKindName(int kind) {
    // The index is the kind number, so 21 gives "restoreLength"; a missing last name would leave a
    // null pointer here.
    static constexpr std::array<const char*, lookKindCount> names = {
        "interpolate", "length",  "clump",   "noise",         "curl",           "width",
        "part",        "gravity", "flyaway", "collide",       "wind",           "blend",
        "selfCollide", "static",  "tie",     "bend",          "direction",      "transform",
        "displace",    "twist",   "smooth",  "restoreLength", "blendNeighbors", "tangle",
        "flow",        "jiggle",  "meshCut", "merge"};
    // Negative numbers must be caught before the cast to an unsigned index.
    if (kind < 0 || kind >= static_cast<int>(lookKindCount))
        return "?";
    return names[static_cast<std::size_t>(kind)];
}

} // namespace velloran::gpu
