/*
 * Fills the table of directions in nested loop order and shares one copy with all callers.
 */
#include "reference/searchDirections.h"

namespace velloran {
namespace {

std::array<Vec3d, 26> makeSearchDirections() {
    std::array<Vec3d, 26> directions;
    std::size_t next = 0;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            for (int k = -1; k <= 1; ++k)
                if (i != 0 || j != 0 || k != 0)
                    directions[next++] = normalized(Vec3d{double(i), double(j), double(k)});
    return directions;
}

} // namespace

const std::array<Vec3d, 26>& searchDirections() {
    // Built on the first call; the language makes this initialisation thread-safe.
    static const std::array<Vec3d, 26> directions = makeSearchDirections();
    return directions;
}

} // namespace velloran
