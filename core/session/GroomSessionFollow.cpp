/*
 * Readies a second set of graph inputs on the scalp's rest pose, for a groom that follows its
 * scalp. prepareFollow decides whether that set applies, then fills the rest scalp, hierarchy,
 * part lines, flow field, guides and history. Its hierarchy step, updateFollowHierarchy, carries
 * edits made on the current pose back to rest. Both read what the earlier steps of prepareInputs
 * left in the session, so they run last; setGroomGraphInputs then picks a set by following_.
 */
#include "session/GroomSession.h"

#include "graph/followGuideSetAlongScalp.h"
#include "graph/followGuideSetByHierarchy.h"
#include "graph/followHierarchyAlongScalp.h"
#include "graph/makeFollowHistory.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "strands/addressKey.h"
#include "strands/hash.h"

#include <cstdint>
#include <utility>

namespace velloran {

namespace {

constexpr const char* kNoRestPose =
    "followScalp: the scalp has no rest pose (give the groom a rest mesh); the groom evaluates "
    "on the scalp as it is";

} // namespace

// A scalp at rest is evaluated directly and leaves every rest-side value as it is, so coming
// back to the same deformed pose rebuilds nothing.
void GroomSession::prepareFollow(std::vector<SessionMessage>& messages) {
    // Cleared before the early returns, so each of them leaves the graph on the current-pose
    // inputs.
    following_ = false;
    if (!groom_.followScalp || !graphScalp_)
        return;
    const ScalpMesh& scalp = *graphScalp_;
    if (scalp.restPoints().empty()) {
        if (!restPoseWarned_) {
            messages.push_back({kNoRestPose, false});
            restPoseWarned_ = true;
        }
        return;
    }
    // Rearms the message: it is sent once, then again only if rest points were seen in between.
    restPoseWarned_ = false;
    if (scalp.points() == scalp.restPoints())
        return;
    following_ = true;

    followRestScalp_ = restScalps_.of(graphScalp_);
    const ScalpMesh& rest = *followRestScalp_;

    // updateFollowHierarchy reads restHierarchy_ and followRestScalp_, so both are set before the
    // call.
    restHierarchy_ = restPose_.hierarchy(scaledHierarchy_, hierarchyRevision_, &rest);
    updateFollowHierarchy(hashCombine(hierarchyRevision_, rest.contentKey()));
    restPartLines_ = restPose_.partLines(*partsInUse_, &rest);
    restFlowField_ = restPose_.flowField(*flowInUse_, &rest);

    // Guides and scalp are compared by address, so a new scalp object rebuilds the guides even
    // with equal points.
    if (!carriedGuides_ || carriedGuides_ != restGuidesSource_ || graphScalp_ != restGuidesScalp_) {
        restGuides_ =
            carriedGuides_ ? followGuideSetAlongScalp(carriedGuides_, rest, scalp) : nullptr;
        restGuidesSource_ = carriedGuides_;
        restGuidesScalp_ = graphScalp_;
    }
    if (carriedHistory_ != restHistorySource_ || graphScalp_ != restHistoryScalp_) {
        restScalpHistory_ =
            carriedHistory_ ? makeFollowHistory(carriedHistory_, rest, scalp) : nullptr;
        restHistorySource_ = carriedHistory_;
        restHistoryScalp_ = graphScalp_;
    }
}

// The hierarchy on the rest scalp with what moves on the current scalp carried back to it: a
// running stroke's edited hierarchy, the cache guides' curves and the blended correctives.
void GroomSession::updateFollowHierarchy(uint64_t restKey) {
    const ScalpMesh& rest = *followRestScalp_;
    const ScalpMesh& scalp = *graphScalp_;
    const bool correctivesApply = !correctives_.empty();
    uint64_t key =
        hashCombine(hashCombine(addressKey(restHierarchy_.get()), restKey), scalp.contentKey());
    key = hashCombine(key, groom_.cacheGuides ? cacheGuidesHash_ : 0);
    if (correctivesApply)
        key = withCorrectivesKey(key);
    // An edited hierarchy has no part in the key, so while one exists the result is rebuilt on
    // every call.
    if (!editedHierarchy_ && key == followHierarchyKey_)
        return;
    followHierarchyKey_ = key;

    std::shared_ptr<const GuideHierarchy> base = restHierarchy_;
    if (editedHierarchy_)
        base = followHierarchyAlongScalp(*editedHierarchy_, rest, scalp);
    if (editedHierarchyFinal_ || !base || (!groom_.cacheGuides && !correctivesApply)) {
        followHierarchy_ = std::move(base);
        return;
    }
    // The base may be the shared rest hierarchy, so changes go to a copy. Correctives blend on top
    // of the cache guides' curves, hence the order.
    auto copy = std::make_shared<GuideHierarchy>(*base);
    if (groom_.cacheGuides) {
        const auto carried = followGuideSetByHierarchy(groom_.cacheGuides, *base, rest, scalp);
        copy->followScalp(*carried, &rest);
    }
    if (correctivesApply)
        blendCorrectives(*copy, &rest);
    followHierarchy_ = std::move(copy);
}

} // namespace velloran
