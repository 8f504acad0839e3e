/*
 * Finds the centre a strand joins by a nearest-point search within the group of centres open to
 * it. The constructor builds one of three layouts: groups per feather and side, groups per region,
 * or a single group of all centres. Feather grouping takes precedence over regions, and assign
 * tests the settings in that same order, so the two must change together. Queries change no
 * member, which lets many threads share one search.
 */
#include "operators/clump/ClumpSearch.h"

#include "guides/Guide.h"
#include "operators/clump/ClumpCenters.h"
#include "operators/clump/roundedKey.h"
#include "operators/clump/strandValues.h"
#include "strands/StrandSet.h"

#include <cmath>

namespace velloran {

namespace {

// Centres considered when part lines may rule the nearest out.
constexpr std::size_t kPartCandidates = 16;

// The index knows its points only by position in `members`, so a hit must be mapped back: with
// members {4, 9}, a result of 1 means centre 9.
PointIndex indexOf(const std::vector<uint32_t>& members, const std::vector<Vec3f>& points) {
    std::vector<Vec3f> chosen(members.size());
    for (std::size_t k = 0; k < members.size(); ++k)
        chosen[k] = points[members[k]];
    return PointIndex(chosen);
}

// A centre on the strand's side: either is near no line or on one, they are near different
// lines, or they lie on the same side.
bool sameSide(const PartHit& strand, const PartHit& center) {
    return strand.line < 0 || center.line != strand.line || strand.side == 0 || center.side == 0 ||
           center.side == strand.side;
}

} // namespace

// The copied setup still holds references and pointers, so the strands, centres and part data must
// outlive the search.
ClumpSearch::ClumpSearch(const SearchSetup& setup) : setup_(setup) {
    const ClumpCenters& centers = setup.centers;
    if (setup.featherGrouping) {
        featherIds_ = strandValues(setup.strands, "featherId");
        sides_ = strandValues(setup.strands, "side");
        shafts_ = strandValues(setup.strands, "isShaft");
        std::map<std::pair<int64_t, int64_t>, std::vector<uint32_t>> members;
        for (uint32_t c = 0; c < centers.size(); ++c) {
            const auto& attributes = centers.guides[c]->attributes;
            const std::optional<int64_t> feather = roundedKey(attributes.at("featherId"));
            const std::optional<int64_t> side = roundedKey(attributes.at("side"));
            if (feather && side)
                members[{*feather, *side}].push_back(c);
        }
        for (auto& [key, list] : members)
            feathers_.emplace(key, Group{list, indexOf(list, centers.rootPoints)});
        return;
    }
    if (setup.regionValues) {
        std::map<float, std::vector<uint32_t>> members;
        for (uint32_t c = 0; c < centers.size(); ++c) {
            const float region = (*setup.centerRegions)[c];
            // NaN has no order and would break the map's sorting, so such a centre is left out of
            // every group.
            if (!std::isnan(region))
                members[region].push_back(c);
        }
        for (auto& [region, list] : members)
            regions_.emplace(region, Group{list, indexOf(list, centers.anchors)});
        return;
    }
    // The centre list stays empty here because positions in this index already are centre numbers;
    // nearestIn relies on that.
    all_.index = PointIndex(centers.anchors);
}

uint32_t ClumpSearch::nearestIn(const Group& group, const Vec3f& root) const {
    const auto member = [&](std::size_t k) {
        return group.centers.empty() ? static_cast<uint32_t>(k) : group.centers[k];
    };
    if (!setup_.parts) {
        const std::size_t k = group.index.nearest(root);
        return k == std::size_t(-1) ? kNoClump : member(k);
    }
    std::size_t found[kPartCandidates];
    float distances[kPartCandidates];
    const std::size_t n = group.index.nearest(root, kPartCandidates, found, distances);
    if (n == 0)
        return kNoClump;
    const PartHit strand = setup_.parts->nearest(root, "");
    // Candidates are tried in the order the index returned them, and the first one on the strand's
    // side wins.
    for (std::size_t j = 0; j < n; ++j)
        if (sameSide(strand, (*setup_.centerParts)[member(found[j])]))
            return member(found[j]);
    return member(found[0]);
}

uint32_t ClumpSearch::assign(uint64_t i, const Vec3f& root) const {
    const StrandSet& strands = setup_.strands;
    const uint64_t n = strands.strandPointCount(i);
    if (n == 0)
        return kNoClump;
    if (setup_.featherGrouping) {
        // A channel the strands lack leaves its pointer null. Without feather or side values no
        // barb can be placed, while missing shaft values just mean that no strand is skipped as a
        // shaft.
        if ((shafts_ && shafts_[i] > 0.5f) || !featherIds_ || !sides_)
            return kNoClump;
        const std::optional<int64_t> feather = roundedKey(featherIds_[i]);
        const std::optional<int64_t> side = roundedKey(sides_[i]);
        if (!feather || !side)
            return kNoClump;
        const auto group = feathers_.find({*feather, *side});
        if (group == feathers_.end())
            return kNoClump;
        // Feather groups are indexed by the centres' root points, not their anchors, so the query
        // uses the strand's own first point instead of `root`. Part lines play no role on this
        // path.
        const std::size_t k = group->second.index.nearest(strands.strandPoints(i)[0]);
        return k == std::size_t(-1) ? kNoClump : group->second.centers[k];
    }
    if (setup_.regionValues) {
        const float region = setup_.regionValues[i];
        // A lookup with NaN would compare as equal to the first key and put the strand in that
        // region. Other values must match a centre's region exactly, without rounding.
        const auto group = std::isnan(region) ? regions_.end() : regions_.find(region);
        return group == regions_.end() ? kNoClump : nearestIn(group->second, root);
    }
    return nearestIn(all_, root);
}

} // namespace velloran
