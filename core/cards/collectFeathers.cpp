/*
 * Groups the strands of a set into feathers in one pass. A map from feather key to a position in
 * the result sends each strand to its group, so the groups come out in the order of their first
 * strands and the map's own order never shows. The marks in `taken` are a second output, set only
 * for strands that joined a feather; other marks are left as they were.
 */
#include "cards/collectFeathers.h"

#include "cards/detail/cardableStrand.h"
#include "cards/detail/channelId.h"
#include "cards/detail/nanLastOrder.h"
#include "strands/StrandSet.h"

#include <map>

namespace velloran {

namespace {

// Feathers are told apart by their number and their root, each compared exactly; NaN root
// weights sort after every number and equal each other, so the order stays strict and weak.
struct FeatherKey {
    int64_t number = 0;
    int32_t face = -1;
    float u = 0.0f;
    float v = 0.0f;
};

struct FeatherKeyLess {
    bool operator()(const FeatherKey& a, const FeatherKey& b) const {
        if (a.number != b.number)
            return a.number < b.number;
        if (a.face != b.face)
            return a.face < b.face;
        const detail::NanLastLess less;
        if (less(a.u, b.u) || less(b.u, a.u))
            return less(a.u, b.u);
        return less(a.v, b.v);
    }
};

} // namespace

std::vector<FeatherGroup> collectFeathers(const StrandSet& strands, std::vector<uint8_t>& taken) {
    const std::vector<float>* featherId = strands.strandChannel("featherId");
    if (featherId == nullptr)
        return {};
    const std::vector<float>* isShaft = strands.strandChannel("isShaft");
    const uint64_t n = strands.strandCount();
    if (taken.size() < n)
        taken.resize(n, 0);
    const std::vector<StrandRoot>& roots = strands.roots.get();
    std::map<FeatherKey, std::size_t, FeatherKeyLess> groupOf;
    std::vector<FeatherGroup> groups;
    for (uint64_t i = 0; i < n; ++i) {
        const int64_t number = detail::strandChannelId(featherId, i);
        if (number < 0)
            continue;
        taken[i] = 1;
        const StrandRoot& root = roots[i];
        const bool onScalp = root.face >= 0;
        // Off the scalp the weights are dropped from the key, so strands of number 3 with face -1
        // share one feather whatever their u and v. On face 7, weights (0.2, 0.3) and (0.2, 0.4)
        // make two feathers.
        const FeatherKey key{number, root.face, onScalp ? root.u : 0.0f, onScalp ? root.v : 0.0f};
        const auto [it, added] = groupOf.try_emplace(key, groups.size());
        if (added)
            groups.emplace_back();
        // Taken after emplace_back, which may move the groups.
        FeatherGroup& group = groups[it->second];
        group.strandIndices.push_back(i);
        if (isShaft != nullptr && i < isShaft->size() && (*isShaft)[i] > 0.5f && group.shaft < 0 &&
            detail::cardableStrand(strands, i))
            group.shaft = static_cast<int64_t>(i);
    }
    return groups;
}

} // namespace velloran
