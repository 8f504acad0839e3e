/*
 * Derives the shape, attributes and tube of a new guide from existing guides rooted near it.
 * matchGroups tells which groups may serve as models, and nearestGuides picks up to three guides
 * from the groups it is given. The blending functions each repeat that pick, so equal inputs give
 * them the same neighbours. Shape and attributes share an inverse-square weight, while the tube
 * uses plain inverse distance over at most two neighbours.
 */
#include "brush/matchedGuides.h"

#include "brush/guideGeometry.h"
#include "guides/GuideHierarchy.h"
#include "guides/averageTubeSpec.h"
#include "strands/Polyline.h"
#include "strands/StrandFrames.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace velloran {
namespace {

// The small term keeps a neighbour rooted exactly at the target from dividing by zero; its weight
// becomes about 1e8 and swamps the others. Distances of 1 and 2 come in as 1 and 4 and weigh about
// 1 and 0.25.
float inverseSquareWeight(float distance2) { return 1.0f / (distance2 + 1e-8f); }

bool inGroups(const std::vector<uint32_t>& groups, uint32_t group) {
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

} // namespace

std::vector<GuideNeighbour> nearestGuides(const GuideHierarchy& guides,
                                          const std::vector<uint32_t>& groups,
                                          const SurfacePoint& at) {
    std::vector<GuideNeighbour> all;
    for (const HierarchyGuide& guide : guides.guides) {
        if (guide.points.size() < 2 || !inGroups(groups, guide.group))
            continue;
        const Vec3f d = guide.points[0] - at.position;
        // The loop variable is a reference, so this stores the guide's address in the hierarchy;
        // the result is valid only while the hierarchy's guide list stays unchanged.
        all.push_back({&guide, dot(d, d)});
    }
    const auto closer = [](const GuideNeighbour& a, const GuideNeighbour& b) {
        if (a.distance2 != b.distance2)
            return a.distance2 < b.distance2;
        return a.guide->id < b.guide->id;
    };
    // Only the first `keep` entries get sorted; the rest are left in unspecified order and cut off
    // by the resize. Without a usable guide keep is 0 and the list comes back empty.
    const std::size_t keep = std::min<std::size_t>(3, all.size());
    std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(keep), all.end(),
                      closer);
    all.resize(keep);
    return all;
}

std::vector<uint32_t> matchGroups(const GuideHierarchy& guides, uint32_t group) {
    for (const HierarchyGuide& guide : guides.guides)
        if (guide.group == group && guide.points.size() >= 2)
            return {group};
    // Reached only when the group has no usable guide of its own. The inGroups test below keeps a
    // group with several guides from being listed more than once.
    const int level = guides.groupLevel(group);
    std::vector<uint32_t> groups;
    for (const HierarchyGuide& guide : guides.guides)
        if (guide.points.size() >= 2 && guide.group != group && !inGroups(groups, guide.group) &&
            guides.groupLevel(guide.group) == level)
            groups.push_back(guide.group);
    return groups;
}

std::vector<Vec3f> blendedShape(const GuideHierarchy& guides, const std::vector<uint32_t>& groups,
                                const ScalpMesh& scalp, const SurfacePoint& at, int32_t segments) {
    const std::vector<GuideNeighbour> neighbours = nearestGuides(guides, groups, at);
    if (neighbours.empty())
        return {};
    // At least one segment is used, so a count of 0 or less still gives a root and a tip.
    const std::size_t n = static_cast<std::size_t>(std::max(segments, 1)) + 1;
    const Vec3f targetNormal = normalized(at.normal);
    std::vector<Vec3f> shape(n, Vec3f{0, 0, 0});
    float lengthSum = 0.0f;
    float weightSum = 0.0f;
    for (const GuideNeighbour& neighbour : neighbours) {
        const HierarchyGuide& guide = *neighbour.guide;
        const float w = inverseSquareWeight(neighbour.distance2);
        const Vec3f rootNormal = normalized(guideRootNormal(guide, &scalp));
        // Resampling to the same n points lets offsets with equal index be added across guides of
        // different point counts.
        const std::vector<Vec3f> points =
            resamplePolyline(guide.points.data(), guide.points.size(), n, 1.0f);
        // Subtracting points[0] takes out where the neighbour stands, so only its form, turned
        // from its own root normal to the target's, is blended.
        for (std::size_t i = 0; i < n; ++i)
            shape[i] += w * transportDirection(points[i] - points[0], rootNormal, targetNormal);
        lengthSum += w * polylineLength(guide.points.data(), guide.points.size());
        weightSum += w;
    }
    for (Vec3f& offset : shape)
        offset = offset / weightSum;
    const float length = polylineLength(shape.data(), shape.size());
    // Averaging offsets that point different ways shortens the curve: two of length 1 at right
    // angles average to a length of 0.71. The scale brings back the weighted mean of the
    // neighbours' lengths. If the offsets cancel to almost nothing the scale would blow up, so the
    // shape is left alone.
    if (length > 1e-6f) {
        const float scale = (lengthSum / weightSum) / length;
        for (Vec3f& offset : shape)
            offset = offset * scale;
    }
    return shape;
}

std::map<std::string, float> blendedAttributes(const GuideHierarchy& guides,
                                               const std::vector<uint32_t>& groups,
                                               const SurfacePoint& at) {
    std::map<std::string, std::pair<float, float>> sums; // weighted sum, weight sum
    for (const GuideNeighbour& neighbour : nearestGuides(guides, groups, at)) {
        const float w = inverseSquareWeight(neighbour.distance2);
        for (const auto& [name, value] : guides.inheritedAttributes(neighbour.guide)) {
            sums[name].first += w * value;
            // A weight sum per name keeps a neighbour without the attribute from pulling the mean
            // toward 0. With weights 1 and 3, values 2 and 4 give 14 / 4 = 3.5; if only the first
            // neighbour carries the name, the result is 2.
            sums[name].second += w;
        }
    }
    std::map<std::string, float> out;
    for (const auto& [name, sum] : sums)
        out[name] = sum.first / sum.second;
    return out;
}

MatchedShape matchedShape(const GuideHierarchy& guides, const std::vector<uint32_t>& groups,
                          const ScalpMesh& scalp, const SurfacePoint& at) {
    const std::vector<GuideNeighbour> neighbours = nearestGuides(guides, groups, at);
    if (neighbours.empty())
        return {};
    float countSum = 0.0f;
    float weightSum = 0.0f;
    for (const GuideNeighbour& neighbour : neighbours) {
        const float w = inverseSquareWeight(neighbour.distance2);
        countSum += w * static_cast<float>(neighbour.guide->points.size());
        weightSum += w;
    }
    // Point counts are averaged, then one is taken off to get segments. Counts 5 and 9 with
    // weights 3 and 1 give 24 / 4 = 6 points, so 5 segments and again 6 offsets.
    const auto mean = static_cast<int32_t>(std::lround(countSum / weightSum));
    const int32_t segments = std::max(mean - 1, 1);
    return {blendedShape(guides, groups, scalp, at, segments),
            blendedAttributes(guides, groups, at)};
}

TubeSpec blendedTube(const GuideHierarchy& guides, const std::vector<uint32_t>& groups,
                     const SurfacePoint& at, std::size_t pointCount, const TubeSpec& fallback) {
    const std::vector<GuideNeighbour> neighbours = nearestGuides(guides, groups, at);
    if (neighbours.empty())
        return fallback;
    std::vector<const TubeSpec*> tubes;
    std::vector<float> weights;
    for (std::size_t i = 0; i < std::min<std::size_t>(2, neighbours.size()); ++i) {
        tubes.push_back(&neighbours[i].guide->tube);
        // Distances of 1 and 3 weigh 3 to 1 here, where the squared form would give 9 to 1. The
        // lower bound keeps the weight finite for a root at the target.
        weights.push_back(1.0f / std::max(std::sqrt(neighbours[i].distance2), 1e-6f));
    }
    TubeSpec tube = averageTubeSpec(tubes, weights, std::max<std::size_t>(pointCount, 2));
    // Overwrites whatever the averaging left in these two fields, so they come from the fallback
    // and the others from the neighbours.
    tube.shape = fallback.shape;
    tube.custom = fallback.custom;
    return tube;
}

} // namespace velloran
