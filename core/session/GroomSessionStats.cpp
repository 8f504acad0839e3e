/*
 * Collects figures about the last evaluation and the live graph without evaluating anything.
 * Counts of strands and cards come from the last result, while run times, notes and cache sizes
 * come from the graph that was used last, which may be the preview graph. Questions about node
 * types walk the active nodes upstream of the output. The instance count is kept between calls and
 * made again only when the strands or the instance set change, as it has to go through all of
 * them.
 */
#include "session/GroomSession.h"

#include "cards/CardMeshRecords.h"
#include "graph/Operator.h"
#include "graph/graphTimeQueries.h"
#include "guides/GuideHierarchy.h"
#include "mesh/MeshDistanceField.h"
#include "session/SessionGraph.h"
#include "session/graphHairLook.h"
#include "session/staleCardGroups.h"
#include "strands/CardMesh.h"
#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <unordered_set>

namespace velloran {

namespace {

// The instances whose strand exists and has points.
uint64_t countInstances(const StrandSet& strands, const InstanceSet& instances) {
    const std::vector<uint64_t>& ids = strands.ids.get();
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    std::unordered_set<uint64_t> withPoints;
    withPoints.reserve(ids.size());
    // Strand i spans offsets[i] to offsets[i + 1], so offsets must hold one entry more than ids.
    // With offsets 0, 4, 4, 9 the second strand is empty, and instances that name its id are not
    // counted.
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (offsets[i + 1] != offsets[i])
            withPoints.insert(ids[i]);
    return static_cast<uint64_t>(
        std::count_if(instances.specs.begin(), instances.specs.end(),
                      [&](const InstanceSpec& spec) { return withPoints.count(spec.strandId); }));
}

bool onActiveWalk(const GraphDocument& graph,
                  const std::function<bool(const std::string&, const Operator&)>& found) {
    bool seen = false;
    graph.graph.forEachActiveUpstream(graph.output,
                                      [&](const std::string& path, const Operator& op) {
                                          // The walk goes on while the callback returns true, so
                                          // it must end at the first hit; a later node would
                                          // overwrite seen.
                                          seen = found(path, op);
                                          return !seen;
                                      });
    return seen;
}

} // namespace

// Counts a Cards node at any depth, unlike the strand mesh test below, which looks at the path
// too.
bool GroomSession::hasCardsNode() const {
    return liveGraph_ && onActiveWalk(*liveGraph_, [](const std::string&, const Operator& op) {
               return op.typeName() == "Cards";
           });
}

bool GroomSession::hasStrandMeshNode() const {
    return liveGraph_ && onActiveWalk(*liveGraph_, [](const std::string& path, const Operator& op) {
               // A path with a slash belongs to a nested node, so only a StrandMesh node at the
               // top level counts.
               return op.typeName() == "StrandMesh" && path.find('/') == std::string::npos;
           });
}

GroomStats GroomSession::stats() const {
    GroomStats stats;
    const EvaluationResult& result = lastResult_;
    stats.view = result.nodeName;
    stats.distanceFieldsMade = distanceFieldBuildCount();
    // Results may lack strands or cards; the figures for an absent part stay at their defaults.
    if (result.strands) {
        stats.strands = result.strands->strandCount();
        stats.points = result.strands->pointCount();
    }
    if (activeHierarchyValue_)
        stats.guides = activeHierarchyValue_->guides.size();
    if (result.cardMesh) {
        stats.cards = result.cardMesh->cards.size();
        stats.cardTriangles = result.cardMesh->quads.size() / 2;
        stats.cardTextures = textureCount(*result.cardMesh);
        // The flags run parallel to cardGroups, so index i means the same group in both. One stale
        // group is enough to mark the cards as a whole.
        const std::vector<bool> stale = staleCardGroups(cardMaps_, result.cardGroups);
        for (std::size_t i = 0; i < result.cardGroups.size(); ++i) {
            const CardGroup& group = result.cardGroups[i];
            stats.cardsStale = stats.cardsStale || stale[i];
            stats.cardFeathers += group.feathers;
            // Entries go by group name: if two groups share one, the later replaces the earlier
            // here, while the feather total above still includes both.
            stats.cardNodes[group.name] = {group.cards, group.triangles, group.textures,
                                           group.feathers, stale[i]};
        }
    }
    if (result.cardStrands)
        stats.cardStrands = result.cardStrands->strandCount();
    stats.cardsBaked = cardBakeMade(cardMaps_);

    if (liveGraph_) {
        // Node ids belong to one graph, so the names, times, notes and channels below are all
        // taken from this same graph. The preview graph is chosen only if the last evaluation used
        // it and it still exists.
        const GraphDocument& timing =
            lastUsedPreviewGraph_ && previewGraph_ ? *previewGraph_ : *liveGraph_;
        stats.cacheBytes = timing.graph.cacheBytes();
        stats.cacheEvictions = timing.graph.evictions;
        activeNode(*liveGraph_, "HairColor", &stats.hairColor);
        activeNode(*liveGraph_, "RenderData", &stats.renderData);
        liveGraph_->graph.forEachActiveUpstream(liveGraph_->output,
                                                [&](const std::string& path, const Operator& op) {
                                                    if (isColorNode(op.typeName()))
                                                        stats.colorNodes.push_back(path);
                                                    return true;
                                                });
        stats.colorBlends = colorBlendNodes(*liveGraph_);
        for (const auto& [name, id] : timing.nodeIds) {
            if (const auto time = timing.graph.runMs.find(id); time != timing.graph.runMs.end()) {
                stats.times[name] = time->second;
                if (const auto run = timing.graph.runKinds.find(id);
                    run != timing.graph.runKinds.end())
                    stats.runs[name] = time->second > 0.0 ? run->second : "cached";
            }
            if (const auto note = timing.graph.notes.find(id); note != timing.graph.notes.end())
                stats.notes[name] = note->second;
            std::vector<std::string> channels;
            if (timing.graph.cachedChannelNames(id, channels))
                stats.channels[name] = std::move(channels);
        }
        stats.scalpHistoryFrames = scalpHistoryFrames(liveGraph_->graph, liveGraph_->output);
        // The viewed node can need more history than the output, so the larger count is shown, as
        // in scalpHistoryFrameCount: 2 for the output and 5 for the view gives 5.
        if (const auto viewed = liveGraph_->nodeIds.find(stats.view);
            !stats.view.empty() && viewed != liveGraph_->nodeIds.end())
            stats.scalpHistoryFrames = std::max(
                stats.scalpHistoryFrames, scalpHistoryFrames(liveGraph_->graph, viewed->second));
    }

    if (result.strands && result.strands->instances && !result.strands->instances->specs.empty()) {
        const std::shared_ptr<const InstanceSet>& instances = result.strands->instances;
        // The kept count holds only for the same two objects. Weak pointers do not keep old
        // strands alive, and once those are freed they lock to null, so new strands at a reused
        // address are not mistaken for them.
        if (instanceCountStrands_.lock() != result.strands ||
            instanceCountSet_.lock() != instances) {
            instanceCount_ = countInstances(*result.strands, *instances);
            instanceCountStrands_ = result.strands;
            instanceCountSet_ = instances;
        }
        stats.instances = instanceCount_;
    }
    stats.restEvaluations = instanceGraph_ ? instanceGraph_->graphRuns() : 0;
    stats.strokeDocument = previewGraph_ != nullptr;
    stats.simulations = simulateNodes();
    return stats;
}

} // namespace velloran
