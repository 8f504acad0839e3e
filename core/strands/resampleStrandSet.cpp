/*
 * Builds the new set in two stages: the calling thread lays out topology, ids, roots and channels,
 * then one parallel loop fills in points, widths and channel values. Strand s owns the output
 * slots from s * n up to (s + 1) * n, so chunks write disjoint ranges without a lock. The loop
 * works on raw pointers taken beforehand, so no array may be resized while it runs. Scaling comes
 * last and also serves the plain copy made below 2 points per strand.
 */
#include "strands/resampleStrandSet.h"

#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <vector>

namespace velloran {

namespace {

// Ranges of at most this many strands run on the calling thread.
constexpr std::size_t kGrain = 64;

// One value per input point in, one per output point out; both pointers start at the first strand,
// and the loop adds each strand's offset.
struct ChannelPair {
    const float* in;
    float* out;
};

// Every strand's points, widths and channels resampled in one pass; the arc-length parameters
// of a strand are computed once for all its values.
void resampleStrands(const StrandSet& in, StrandSet& out, uint64_t n,
                     const std::vector<ChannelPair>& channels) {
    const std::vector<uint64_t>& inOffsets = in.offsets.get();
    const Vec3f* inPoints = in.points.get().data();
    const bool perPointWidths = in.widths.get().size() == in.pointCount();
    const float* inWidths = in.widths.get().data();
    Vec3f* outPoints = out.points.mutate(out.arrayMutex).data();
    float* outWidths = out.widths.mutate(out.arrayMutex).data();
    // Runs from 0 at a strand's first point to 1 at its last: n = 5 gives 0, 0.25, 0.5, 0.75, 1.
    // The caller guarantees n >= 2, so the divisor is not zero.
    const auto outputParameter = [n](uint64_t i) {
        return static_cast<float>(i) / static_cast<float>(n - 1);
    };
    parallelFor(
        0, in.strandCount(),
        [&](std::size_t s) {
            const uint64_t first = inOffsets[s];
            const uint64_t m = inOffsets[s + 1] - first;
            if (m == 0)
                return;
            const Vec3f* p = inPoints + first;
            const uint64_t target = s * n;
            resamplePolylineInto(p, m, outPoints + target, n, 1.0f);
            if (!perPointWidths && channels.empty())
                return;
            // Per thread and only ever grown: no allocation per strand.
            thread_local std::vector<float> params;
            params.resize(m);
            normalizedArcLengths(p, m, params.data());
            const auto resampleValues = [&](const float* values, float* into) {
                for (uint64_t i = 0; i < n; ++i)
                    into[i] =
                        interpolateValueAt(values + first, params.data(), m, outputParameter(i));
            };
            if (perPointWidths)
                resampleValues(inWidths, outWidths + target);
            for (const ChannelPair& c : channels)
                resampleValues(c.in, c.out + target);
        },
        kGrain);
}

void scaleSet(StrandSet& set, float scale) {
    set.invalidateCaches();
    for (Vec3f& p : set.points.mutate(set.arrayMutex))
        p *= scale;
    for (float& w : set.widths.mutate(set.arrayMutex))
        w *= scale;
}

} // namespace

StrandSet resampleStrandSet(const StrandSet& strands, float scale, uint64_t pointsPerStrand) {
    StrandSet result;
    if (pointsPerStrand < 2) {
        result = strands;
    } else {
        const std::vector<uint64_t> counts(strands.strandCount(), pointsPerStrand);
        // Strands without points keep the origin and width 1; otherwise every value is written.
        const std::vector<uint64_t>& offsets = strands.offsets.get();
        // A single empty strand rules out uninitialised arrays, because the loop returns early for
        // it and its slots keep what resetTopology put there.
        bool everyStrandHasPoints = true;
        for (uint64_t s = 0; s < strands.strandCount(); ++s)
            everyStrandHasPoints = everyStrandHasPoints && offsets[s + 1] > offsets[s];
        unsigned flags = 0;
        if (everyStrandHasPoints) {
            flags |= StrandSet::keepPointsUninitialised;
            if (strands.widths.get().size() == strands.pointCount())
                flags |= StrandSet::keepWidthsUninitialised;
        }
        result.resetTopology(counts, flags);
        result.ids = strands.ids;
        result.roots = strands.roots;
        result.strandChannels = strands.strandChannels;
        std::vector<ChannelPair> channels;
        for (const auto& [name, channel] : strands.pointChannels) {
            std::vector<float>& out = result.addPointChannel(name, channel.defaultValue);
            // A channel whose length differs from the point count is still added, with its default
            // value, but not resampled.
            if (channel.values.get().size() == strands.pointCount())
                channels.push_back({channel.values.get().data(), out.data()});
        }
        resampleStrands(strands, result, pointsPerStrand, channels);
    }
    // A plain copy may bring widths that are not one per point; replacing them before the scaling
    // makes them come out as scale.
    if (result.widths.get().size() != result.pointCount())
        result.widths.assignFilled(result.pointCount(), 1.0f);
    if (!(scale == 1.0f))
        scaleSet(result, scale);
    return result;
}

} // namespace velloran
