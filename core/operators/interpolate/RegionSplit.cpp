/*
 * Finds which painted colours count as regions and numbers guides and strand roots by them. The
 * colours under the guides are sorted, gathered into clusters and thinned to the accepted region
 * colours; guides then take the nearest region, and root colours are matched against the same
 * list. A region's number is its index in regionColours, so the order of that list has to stay
 * repeatable for the same paint.
 */
#include "operators/interpolate/RegionSplit.h"

#include "operators/interpolate/RegionMap.h"
#include "operators/interpolate/RegionSource.h"
#include "operators/interpolate/regionOfColour.h"
#include "operators/interpolate/sameBits.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <numeric>

namespace velloran {

namespace {

// A cluster keeps its first colour for the distance test, and the sum and count for its mean.
struct ColourCluster {
    Vec3f first;
    Vec3f sum;
    float count = 0.0f;
};

// Goes through the colours once, putting each in the cluster with the nearest first colour within
// the tolerance, or opening a new one. Comparing with the first colour rather than a running mean
// keeps a cluster from drifting along a soft gradient. The result depends on the visiting order,
// so the caller sorts by colour.
std::vector<ColourCluster> clusterColours(const std::vector<uint32_t>& order,
                                          const std::vector<Vec3f>& colours) {
    std::vector<ColourCluster> clusters;
    for (uint32_t g : order) {
        const Vec3f& c = colours[g];
        std::size_t best = clusters.size();
        float best2 = regionColourTolerance2;
        for (std::size_t k = 0; k < clusters.size(); ++k) {
            const float d2 = lengthSquared(c - clusters[k].first);
            // The limit itself still counts as within, and of two equally near clusters the later
            // one wins.
            if (d2 <= best2) {
                best = k;
                best2 = d2;
            }
        }
        if (best == clusters.size()) {
            clusters.push_back({c, c, 1.0f});
        } else {
            ColourCluster& cluster = clusters[best];
            cluster.sum += c;
            cluster.count += 1.0f;
        }
    }
    return clusters;
}

// The cluster means that are regions, in cluster creation order: largest clusters first, each
// unless it lies on the way between two accepted before it.
std::vector<Vec3f> acceptRegions(const std::vector<ColourCluster>& clusters) {
    std::vector<std::size_t> bySize(clusters.size());
    std::iota(bySize.begin(), bySize.end(), std::size_t(0));
    std::stable_sort(bySize.begin(), bySize.end(), [&](std::size_t a, std::size_t b) {
        return clusters[a].count > clusters[b].count;
    });
    std::vector<Vec3f> means(clusters.size());
    std::vector<std::size_t> accepted;
    for (std::size_t k : bySize) {
        const ColourCluster& c = clusters[k];
        // The count is at least 1, as a cluster is created with its first colour.
        means[k] = c.sum / c.count;
        bool between = false;
        // The test needs two accepted clusters, so the two largest are accepted whatever their
        // colour. With red (1,0,0) from 10 guides, blue (0,0,1) from 8 and purple (0.5,0,0.5) from
        // 3 as clusters, purple lies on the segment from red to blue and is dropped.
        for (std::size_t i = 0; i < accepted.size() && !between; ++i)
            for (std::size_t j = i + 1; j < accepted.size() && !between; ++j)
                between = squaredDistanceToSegment(means[k], means[accepted[i]],
                                                   means[accepted[j]]) <= regionColourTolerance2;
        if (!between)
            accepted.push_back(k);
    }
    // Back to creation order, so that region numbers follow the colours and do not swap when
    // cluster sizes change.
    std::sort(accepted.begin(), accepted.end());
    std::vector<Vec3f> regions;
    for (std::size_t k : accepted)
        regions.push_back(means[k]);
    return regions;
}

} // namespace

std::shared_ptr<const RegionSplit> buildRegionSplit(const RegionSource& source,
                                                    std::span<const StrandRoot> guideLocations,
                                                    const RegionSplit* previous) {
    auto split = std::make_shared<RegionSplit>();
    std::vector<Vec3f> colours(guideLocations.size());
    std::vector<uint32_t> coloured;
    for (std::size_t g = 0; g < guideLocations.size(); ++g)
        if (source.map && source.map->colorAt(guideLocations[g], colours[g]))
            coloured.push_back(uint32_t(g));
    // The index settles equal colours, which makes the order total and the clusters repeatable.
    std::sort(coloured.begin(), coloured.end(), [&](uint32_t a, uint32_t b) {
        const Vec3f& x = colours[a];
        const Vec3f& y = colours[b];
        if (x.x != y.x)
            return x.x < y.x;
        if (x.y != y.y)
            return x.y < y.y;
        if (x.z != y.z)
            return x.z < y.z;
        return a < b;
    });
    split->regionColours = acceptRegions(clusterColours(coloured, colours));

    split->guideRegion.assign(guideLocations.size(), -1);
    if (!split->regionColours.empty())
        for (uint32_t g : coloured) {
            std::size_t nearest = 0;
            // The strict comparison gives a tie to the lower region: purple (0.5,0,0.5) is equally
            // far from blue, region 0, and red, region 1, and joins blue.
            for (std::size_t r = 1; r < split->regionColours.size(); ++r)
                if (lengthSquared(colours[g] - split->regionColours[r]) <
                    lengthSquared(colours[g] - split->regionColours[nearest]))
                    nearest = r;
            split->guideRegion[g] = int32_t(nearest);
        }

    const auto& rootColours = *source.rootColours;
    // Sharing the earlier vector saves the pass over the roots and lets sameRegionSplit answer
    // from the pointers alone.
    if (previous != nullptr && previous->rootRegion &&
        previous->rootRegion->size() == rootColours.size() &&
        sameBytes(previous->regionColours, split->regionColours)) {
        split->rootRegion = previous->rootRegion;
        return split;
    }
    auto roots = std::make_shared<std::vector<int32_t>>(rootColours.size());
    // Each call writes only its own element of a vector that is already sized, so the tasks need
    // no lock.
    parallelFor(
        0, rootColours.size(),
        [&](std::size_t r) { (*roots)[r] = regionOfColour(split->regionColours, rootColours[r]); },
        4096);
    split->rootRegion = std::move(roots);
    return split;
}

// Only the strands' regions are compared, not the region colours or the guides' regions. Two
// splits without root data are equal; one with and one without are not.
bool sameRegionSplit(const RegionSplit& a, const RegionSplit& b) {
    if (a.rootRegion == b.rootRegion)
        return true;
    return a.rootRegion && b.rootRegion && *a.rootRegion == *b.rootRegion;
}

} // namespace velloran
