/*
 * Moves the strands and guides of a referenced groom onto another scalp. For strands, a parallel
 * pass first computes one rigid placement per strand, the valid ones are picked out, and a second
 * parallel pass writes new roots and moved points. Guides go through the same bindRoot rule one by
 * one. The output set starts out sharing arrays with its input, so roots and points are detached
 * before the second pass writes to them.
 */
#include "operators/reference/bindStrands.h"

#include "guides/GuideSet.h"
#include "strands/StrandSet.h"
#include "strands/detail/freshArrays.h"
#include "strands/parallelFor.h"

#include <new>
#include <vector>

namespace velloran {

namespace {

constexpr std::size_t kGrain = 256;

// Every strand's placement, in parallel on fresh storage; a strand without points is invalid.
detail::FreshVector<RootTransform> strandTransforms(const StrandSet& strands,
                                                    const BindContext& context) {
    const uint64_t count = strands.strandCount();
    const std::vector<StrandRoot>& roots = strands.roots.get();
    auto transforms = detail::unconstructedVector<RootTransform>(count);
    parallelFor(
        0, count,
        [&](std::size_t i) {
            const uint64_t points = strands.strandPointCount(i);
            // The storage is unconstructed, so the placement new has to run for each index, the
            // empty strands included, before the valid flag is set or read.
            RootTransform* transform = new (&transforms[i]) RootTransform;
            if (points == 0) {
                transform->valid = false;
                return;
            }
            // A one-point strand passes p[0] twice, since p[1] would lie outside the strand.
            const Vec3f* p = strands.strandPoints(i);
            *transform = bindRoot(context, roots[i], p[0], points > 1 ? p[1] : p[0]);
        },
        kGrain);
    return transforms;
}

// The guides that bind, moved, in order.
std::vector<Guide> boundGuides(const std::vector<Guide>& guides, const BindContext& context) {
    std::vector<Guide> bound;
    bound.reserve(guides.size());
    for (const Guide& guide : guides) {
        if (guide.points.empty())
            continue;
        const RootTransform transform =
            bindRoot(context, guide.root, guide.points[0],
                     guide.points.size() > 1 ? guide.points[1] : guide.points[0]);
        if (!transform.valid)
            continue;
        // The copy carries over whatever binding does not touch. The points take the full
        // transform, but frameUp is a direction and takes the rotation alone.
        Guide& moved = bound.emplace_back(guide);
        moved.root = transform.root;
        for (Vec3f& p : moved.points)
            p = transform.apply(p);
        moved.frameUp = transform.rotation * guide.frameUp;
    }
    return bound;
}

} // namespace

std::shared_ptr<const StrandSet> bindStrands(const std::shared_ptr<const StrandSet>& strands,
                                             const BindContext& context) {
    if (!strands || strands->strandCount() == 0)
        return strands;
    detail::FreshVector<RootTransform> transforms = strandTransforms(*strands, context);
    // The indices are collected in ascending order, which keeps the surviving strands in input
    // order.
    std::vector<uint64_t> kept;
    kept.reserve(transforms.size());
    for (std::size_t i = 0; i < transforms.size(); ++i)
        if (transforms[i].valid)
            kept.push_back(i);

    // When every strand binds, the points are written straight from the input's, not copied
    // first and moved in place.
    const bool all = kept.size() == transforms.size();
    std::shared_ptr<StrandSet> out;
    if (all) {
        out = std::make_shared<StrandSet>(*strands);
    } else {
        out = std::make_shared<StrandSet>(strands->subset(kept));
        // Compacting forwards in place works because kept[k] is never below k. With kept = {0, 2,
        // 3}, slot 1 takes placement 2 and then slot 2 takes placement 3, so no source is
        // overwritten before it is read.
        for (std::size_t k = 0; k < kept.size(); ++k)
            transforms[k] = transforms[kept[k]];
        transforms.resize(kept.size());
    }
    out->invalidateCaches();
    std::vector<StrandRoot>& roots = out->roots.detach(out->arrayMutex);
    // When all strands bind, the source is the input's array, as the detached one need not hold
    // the old points. Otherwise the source is the subset's own array, moved in place.
    const Vec3f* from = all ? strands->points.get().data() : out->points.get().data();
    Vec3f* points =
        (all ? out->points.detach(out->arrayMutex) : out->points.mutate(out->arrayMutex)).data();
    // Strand i owns the points from offsets[i] up to offsets[i + 1], so no two tasks write the
    // same point.
    const std::vector<uint64_t>& offsets = out->offsets.get();
    parallelFor(
        0, transforms.size(),
        [&](std::size_t i) {
            const RootTransform& transform = transforms[i];
            roots[i] = transform.root;
            for (uint64_t j = offsets[i]; j < offsets[i + 1]; ++j)
                points[j] = transform.apply(from[j]);
        },
        kGrain);
    return out;
}

std::shared_ptr<const GuideSet> bindGuides(const std::shared_ptr<const GuideSet>& guides,
                                           const BindContext& context) {
    if (!guides)
        return nullptr;
    auto out = std::make_shared<GuideSet>();
    out->guides = boundGuides(guides->guides, context);
    // The main guides decide: if none of them binds, the result is null and the related guides are
    // not tried.
    if (out->guides.empty())
        return nullptr;
    if (guides->relatedGuides) {
        std::vector<Guide> related = boundGuides(*guides->relatedGuides, context);
        if (!related.empty())
            out->relatedGuides = std::make_shared<const std::vector<Guide>>(std::move(related));
    }
    return out;
}

} // namespace velloran
