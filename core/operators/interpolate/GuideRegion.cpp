/*
 * Groups the guides by region, so that a root searches just the guides of its own region, and
 * measures how far each guide reaches within its group. Element 0 doubles as the fallback:
 * guideRegions and regionGroupOf both send the roots of a region without guides there, and the two
 * have to agree. measureReach relies on the index and settings that guideRegions has set.
 */
#include "operators/interpolate/GuideRegion.h"

#include "operators/interpolate/RegionSplit.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velloran {

std::vector<GuideRegion> guideRegions(const std::vector<Vec3f>& guideRoots,
                                      const RegionSplit* split,
                                      const InterpolateBindSettings& settings,
                                      std::span<const uint8_t> holdsRoots) {
    const std::size_t regionCount = split != nullptr ? split->regionColours.size() : 0;
    std::vector<GuideRegion> regions(regionCount + 1);
    if (split != nullptr)
        for (std::size_t g = 0; g < split->guideRegion.size(); ++g) {
            const int32_t r = split->guideRegion[g];
            if (r >= 0 && std::size_t(r) < regionCount) {
                regions[std::size_t(r) + 1].guides.push_back(uint32_t(g));
                regions[std::size_t(r) + 1].roots.push_back(guideRoots[g]);
            }
        }
    regions[0].roots = guideRoots;
    regions[0].holdsRoots = split == nullptr || (!holdsRoots.empty() && holdsRoots[0] != 0);
    for (std::size_t r = 1; r < regions.size(); ++r) {
        if (r >= holdsRoots.size() || holdsRoots[r] == 0)
            continue;
        if (regions[r].guides.empty())
            regions[0].holdsRoots = true;
        else
            regions[r].holdsRoots = true;
    }
    // A region whose holdsRoots stays false keeps a default index and default settings, so the
    // flag has to be checked before searching it.
    for (std::size_t r = 0; r < regions.size(); ++r)
        if (r == 0 || regions[r].holdsRoots) {
            regions[r].index = PointIndex(regions[r].roots);
            regions[r].settings = forGuideCount(settings, regions[r].roots.size());
        }
    return regions;
}

std::size_t regionGroupOf(const std::vector<GuideRegion>& regions, int32_t region) {
    if (region < 0 || std::size_t(region) + 1 >= regions.size())
        return 0;
    return regions[std::size_t(region) + 1].guides.empty() ? 0 : std::size_t(region) + 1;
}

void measureReach(const GuideRegion& group, bool withFronts, std::vector<float>& reach,
                  std::vector<float>& frontRadius) {
    const InterpolateBindSettings& settings = group.settings;
    const std::size_t count = group.roots.size();
    if (settings.kept >= count || (settings.single && !withFronts))
        return;
    // The index contains the guide itself at distance 0, so one more is asked for; kept may be at
    // most 16, the arrays' size less one.
    const std::size_t wanted = settings.kept + 1;
    parallelFor(
        0, count,
        [&](std::size_t i) {
            std::array<std::size_t, 17> found{};
            std::array<float, 17> d2{};
            if (group.index.nearest(group.roots[i], wanted, found.data(), d2.data()) != wanted)
                return;
            const float r = std::sqrt(d2[wanted - 1]) * settings.reach;
            const uint32_t g = group.guideOf(i);
            if (!settings.single)
                reach[g] = r;
            // A radius of 3 has log2 1.585, times 8 is 12.68, raised to 13, so the front radius
            // becomes 2 to the power 1.625, about 3.08.
            if (withFronts)
                frontRadius[g] = std::exp2(
                    std::ceil(8.0f * std::log2(std::max(settings.surfaceLimit, r))) / 8.0f);
        },
        256);
}

} // namespace velloran
