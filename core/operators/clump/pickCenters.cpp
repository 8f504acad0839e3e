/*
 * Picks centre strands in one of two ways and hands them back as guides. Strands with feather
 * channels go to featherCenters; the rest get a plan, from the cache or newly made, whose centres
 * placeCenters moves by the randomness before addTubeCenters takes its turn when tubes are in use.
 * The strand, id and position lists belong together index for index, and the guides are filled
 * from them last.
 */
#include "operators/clump/pickCenters.h"

#include "graph/ParamSet.h"
#include "guides/GuideSet.h"
#include "operators/clump/CenterPlan.h"
#include "operators/clump/CenterPlanCache.h"
#include "operators/clump/CenterWeight.h"
#include "operators/clump/PlanSettings.h"
#include "operators/clump/centerPlanKey.h"
#include "operators/clump/featherCenters.h"
#include "operators/clump/placeCenters.h"
#include "operators/clump/tubeCenters.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

namespace velloran {

ClumpCenterSet pickCenters(const StrandSet& strands, const PickRequest& request) {
    const PlanSettings settings = readPlanSettings(request.params);
    const auto seed = static_cast<uint64_t>(request.params.getInt("seed", 0));
    if (strands.strandCount() == 0 || !settings.yieldsClumps())
        return {};
    const CenterWeight weight = centerWeight(request.weight);
    if (strands.strandChannel("featherId") && strands.strandChannel("side"))
        return featherCenters(strands, settings, weight, seed);

    ClumpCenterSet set;
    std::shared_ptr<const CenterPlan> plan;
    uint64_t key = 0;
    // The key takes in the weight as a single number, so only a constant weight can be looked up
    // or stored.
    if (weight.isConstant()) {
        set.keyBlocks = request.keyBlocks ? *request.keyBlocks : strandKeyBlocks(strands);
        key = centerPlanKey(set.keyBlocks, strands.strandCount(), request.scalp, settings,
                            weight.constant, seed, request.groomScale);
        plan = request.cache.find(key);
        set.cachedPlan = plan != nullptr;
    }
    if (!plan) {
        plan = planCenters(strands, request.scalp, settings.count, settings.size, weight, seed,
                           request.groomScale);
        // Relaxed is enough for a counter that orders no other memory.
        request.plansMade.fetch_add(1, std::memory_order_relaxed);
        if (weight.isConstant())
            request.cache.store(key, plan);
    }
    set.completePlan = plan->complete;

    PlacedCenters placed = placeCenters(*plan, settings.randomness, true);
    // The ids are copied, not moved: the plan is const and may be shared with the cache.
    CenterLists centers{std::move(placed.strands), plan->ids, std::move(placed.positions)};
    set.tubes = tubesInUse(strands, request.params.getBool("followTubes", true));
    if (set.tubes)
        addTubeCenters(strands, request.scalp, plan->spacing, weight, seed, request.groomScale,
                       settings.randomness, centers);

    // Filled on the pool: a centre's strand is anywhere in the set, so each copy waits on memory.
    auto guides = std::make_shared<GuideSet>();
    // Sized after addTubeCenters, which may change the lists, and before the tasks start, so each
    // task fills its own slot without a lock.
    guides->guides.resize(centers.strands.size());
    parallelFor(
        0, centers.strands.size(),
        [&](std::size_t c) {
            const uint64_t strand = centers.strands[c];
            const Vec3f* points = strands.strandPoints(strand);
            Guide& guide = guides->guides[c];
            guide.id = centers.ids[c];
            guide.points.assign(points, points + strands.strandPointCount(strand));
            guide.root = strands.roots.get()[strand];
        },
        256);
    set.guides = std::move(guides);
    // Moved only now, since the tasks above read this list.
    set.strands = std::move(centers.strands);
    set.nominal = std::move(centers.positions);
    return set;
}

} // namespace velloran
