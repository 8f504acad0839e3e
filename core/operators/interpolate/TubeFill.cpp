/*
 * Collects the tubes that strands can fill, with the level and id of their guides. Usable guides
 * take the first slots and related guides follow: with 5 usable and 2 related, the related ones
 * are slots 5 and 6. Only related guides get a tube built here.
 */
#include "operators/interpolate/TubeFill.h"

#include "guides/GuideSet.h"
#include "operators/interpolate/resampleGuideRow.h"
#include "operators/interpolate/rootNormal.h"
#include "strands/parallelFor.h"

namespace velloran {

std::unique_ptr<TubeFill> buildTubeFill(std::span<const Guide* const> usable,
                                        const GuideSet& guides, std::size_t rowLength, bool smooth,
                                        const ScalpMesh* scalp) {
    auto fill = std::make_unique<TubeFill>();
    const std::size_t related = guides.relatedGuides ? guides.relatedGuides->size() : 0;
    const std::size_t count = usable.size() + related;
    fill->tubes.resize(count);
    fill->levels.resize(count);
    fill->guideIds.resize(count);
    fill->tubeIds.assign(count, -1.0f);
    for (std::size_t g = 0; g < usable.size(); ++g) {
        fill->levels[g] = usable[g]->level;
        fill->guideIds[g] = usable[g]->id;
    }
    parallelFor(
        0, related,
        [&](std::size_t k) {
            const Guide& guide = (*guides.relatedGuides)[k];
            const std::size_t t = usable.size() + k;
            fill->levels[t] = guide.level;
            fill->guideIds[t] = guide.id;
            // Level and id are already set, so a guide without a tube keeps its slot and the
            // numbering stays aligned.
            if (!guide.hasTube || guide.points.size() < 2)
                return;
            // One buffer per thread, reused from guide to guide.
            thread_local std::vector<Vec3f> samples;
            samples.resize(rowLength);
            resampleGuideRow(guide, rowLength, smooth, samples.data());
            GuideTube tube(samples.data(), samples.size(), guide.frameUp, guide.tube, 1.0f);
            // Without a scalp the tube keeps the orientation from its constructor.
            if (scalp != nullptr)
                tube.setUp(rootNormal(*scalp, guide.root, samples[0]));
            fill->tubes[t] = std::move(tube);
        },
        8);
    return fill;
}

// Needs points and a positive radius and height at the root; a NaN in either size also fails.
bool takesStrands(const GuideTube& tube) {
    return !tube.points.empty() && tube.rootRadius > 0.0f && tube.rootHeight > 0.0f;
}

} // namespace velloran
