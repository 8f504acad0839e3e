/*
 * Looks up the map colour at the strand roots in parallel and bundles the colours with the map,
 * its name and its hash.
 */
#include "operators/interpolate/sampleRootColours.h"

#include "operators/interpolate/RegionMap.h"
#include "operators/interpolate/RegionSource.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <limits>

namespace velloran {

std::shared_ptr<const RegionSource> sampleRootColours(std::shared_ptr<const RegionMap> map,
                                                      const StrandSet& strands, std::string name,
                                                      uint64_t mapHash) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Starting from NaN marks a root without paint; regionOfColour answers -1 for such a colour.
    auto colours =
        std::make_shared<std::vector<Vec3f>>(strands.strandCount(), Vec3f{nan, nan, nan});
    const std::vector<StrandRoot>& roots = strands.roots.get();
    parallelFor(
        0, colours->size(), [&](std::size_t i) { map->colorAt(roots[i], (*colours)[i]); }, 4096);
    auto source = std::make_shared<RegionSource>();
    // The map is moved only now because the loop above still reads through it.
    source->map = std::move(map);
    source->rootColours = std::move(colours);
    source->name = std::move(name);
    source->mapHash = mapHash;
    return source;
}

} // namespace velloran
