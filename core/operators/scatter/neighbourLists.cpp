#include "operators/scatter/neighbourLists.h"

#include "mesh/PointIndex.h"
#include "strands/parallelFor.h"

namespace velloran {

void neighbourLists(const std::vector<Vec3f>& positions, std::size_t count,
                    std::vector<uint32_t>& lists, const std::vector<uint8_t>& wanted) {
    const PointIndex index(positions);
    lists.resize(positions.size() * count);
    parallelFor(
        0, positions.size(),
        [&](std::size_t t) {
            // In the index's order, so that successive queries walk the same nodes: about twice
            // as fast as the positions' order. The index holds the positions in that order too.
            const std::size_t i = index.order()[t];
            if (!wanted.empty() && !wanted[i])
                return;
            std::size_t found[mostListedNeighbours];
            float distances[mostListedNeighbours];
            const std::size_t got = index.nearest(index.point(t), count, found, distances);
            uint32_t* list = lists.data() + i * count;
            for (std::size_t k = 0; k < count; ++k)
                list[k] = static_cast<uint32_t>(k < got ? found[k] : i);
        },
        256);
}

} // namespace velloran
