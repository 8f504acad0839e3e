/*
 * Sorts the strands of a set into feather shafts, barbs and the rest, and builds reduced sets from
 * that. FeatherBarbChannels looks the two channels up once and holds pointers into the set, so the
 * set must outlive it. The functions below walk the strands with this view, collect the indices to
 * keep and pass them to subset. applyBarbDensity also scales widths, on its own result and not on
 * the input.
 */
#include "strands/FeatherBarbs.h"

#include "strands/hash.h"

#include <cmath>

namespace velloran {

namespace {

// A missing or short channel covers no strand, so such a strand is neither shaft nor feather.
bool covers(const std::vector<float>* channel, uint64_t strand) {
    return channel != nullptr && strand < channel->size();
}

// A uniform number in [0, 1) that depends only on the strand id.
float idDraw(uint64_t id) { return static_cast<float>(hashMix(id) >> 40) * 0x1p-24f; }

void scaleBarbWidths(StrandSet& set, float widthScale) {
    // Widths are indexed by point below, so anything but one value per point is left alone.
    if (set.widths.get().size() != set.pointCount())
        return;
    const FeatherBarbChannels barbs(set);
    const std::vector<uint64_t>& offsets = set.offsets.get();
    std::vector<float>* widths = nullptr;
    for (uint64_t s = 0; s < set.strandCount(); ++s) {
        if (!barbs.isBarb(s))
            continue;
        // Write access is requested at the first barb only; a set without barbs never calls
        // mutate.
        if (widths == nullptr)
            widths = &set.widths.mutate(set.arrayMutex);
        for (uint64_t i = offsets[s]; i < offsets[s + 1]; ++i)
            (*widths)[i] *= widthScale;
    }
}

} // namespace

FeatherBarbChannels::FeatherBarbChannels(const StrandSet& strands)
    : featherIds(strands.strandChannel("featherId")), shaftFlags(strands.strandChannel("isShaft")) {
}

bool FeatherBarbChannels::isShaft(uint64_t strand) const {
    return covers(shaftFlags, strand) && (*shaftFlags)[strand] > 0.5f;
}

bool FeatherBarbChannels::isBarb(uint64_t strand) const {
    // The negated comparison also rejects a NaN id, which `< 0.0f` would let through.
    if (!covers(featherIds, strand) || !((*featherIds)[strand] >= 0.0f))
        return false;
    return !isShaft(strand);
}

bool isFeatherBarb(const StrandSet& strands, uint64_t strand) {
    return FeatherBarbChannels(strands).isBarb(strand);
}

bool hasFeathers(const StrandSet& strands) {
    const FeatherBarbChannels barbs(strands);
    if (barbs.featherIds == nullptr)
        return false;
    for (uint64_t s = 0; s < strands.strandCount(); ++s)
        if (barbs.isBarb(s))
            return true;
    return false;
}

std::vector<uint64_t> shaftStrandIndices(const StrandSet& strands, bool shafts) {
    const FeatherBarbChannels barbs(strands);
    std::vector<uint64_t> indices;
    indices.reserve(strands.strandCount());
    for (uint64_t s = 0; s < strands.strandCount(); ++s)
        if (barbs.isShaft(s) == shafts)
            indices.push_back(s);
    return indices;
}

StrandSet onlyShafts(const StrandSet& strands) {
    return strands.subset(shaftStrandIndices(strands, true));
}

StrandSet stripFeatherShafts(const StrandSet& strands) {
    if (strands.strandChannel("isShaft") == nullptr)
        return strands;
    return strands.subset(shaftStrandIndices(strands, false));
}

StrandSet applyBarbDensity(const StrandSet& strands, float density, float widthScale) {
    float d = std::isfinite(density) ? density : 1.0f;
    d = d < 0.0f ? 0.0f : (d > 1.0f ? 1.0f : d);
    if (d >= 1.0f && widthScale == 1.0f)
        return strands;
    const FeatherBarbChannels barbs(strands);
    const std::vector<uint64_t>& ids = strands.ids.get();
    std::vector<uint64_t> keep;
    keep.reserve(strands.strandCount());
    // Draws lie in [0, 1), so density 0 drops every barb and density 1 keeps them all. At 0.5 a
    // draw of 0.49 stays and one of 0.5 goes. Raising the density only adds barbs to those already
    // kept.
    for (uint64_t s = 0; s < strands.strandCount(); ++s)
        if (!barbs.isBarb(s) || d > idDraw(ids[s]))
            keep.push_back(s);
    StrandSet result = keep.size() == strands.strandCount() ? strands : strands.subset(keep);
    // Scaling comes after thinning, and scaleBarbWidths looks the channels up again in the result
    // because strand indices may have shifted. An unusable scale leaves the widths as they are.
    if (widthScale != 1.0f && std::isfinite(widthScale) && widthScale > 0.0f)
        scaleBarbWidths(result, widthScale);
    return result;
}

} // namespace velloran
