/*
 * Keeps one record per simulation, finds the Simulate nodes a view depends on and gives the guides
 * a record has at a time. simulationsFor turns the ordered nodes into targets and configures their
 * caches, so it has to run before cache settings or frames are relied on. simulatedGuidesAt takes
 * a fitting bake before the cache and then moves the guides along the scalp when following is on.
 * checkSimulationInputs compares input keys and clears frames that no longer fit. Records go by
 * node name, and clearing one drops its frames but keeps its bake.
 */
#include "session/GroomSession.h"

#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "session/simulatedGuides.h"
#include "session/simulationInputs.h"
#include "session/splitFrame.h"
#include "session/upstreamNodeIds.h"
#include "simulation/BakedSimulation.h"
#include "strands/frameRate.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

namespace velloran {

namespace {

constexpr uint64_t kBakeSeed = 0x5ba4e1d0c3f2a917ull;

bool isSimulate(const Graph& graph, uint32_t id) {
    return graph.nodeOperatorConst(id).typeName() == "Simulate";
}

const GraphNode* simulateNode(const GraphDocument* graph, const std::string& name) {
    if (!graph)
        return nullptr;
    const auto it = graph->nodeIds.find(name);
    if (it == graph->nodeIds.end() || !isSimulate(graph->graph, it->second))
        return nullptr;
    return &graph->graph.nodeConst(it->second);
}

// A bake with key 0 fits any settings; otherwise the key must equal the hash of the node's
// settings.
bool bakeMatches(const BakedSimulation& bake, uint64_t settingsHash) {
    return bake.key == 0 || bake.key == settingsHash;
}

int32_t roundedFrame(double seconds, double framesPerSecond) {
    const double frames = std::round(secondsToFrames(seconds, framesPerSecond));
    // Clamped before the cast, because converting a double outside the range of int32_t is
    // undefined. The limits are plus and minus 2 to the power 30, which leaves room for small sums
    // on the result.
    return static_cast<int32_t>(std::clamp(frames, -1073741824.0, 1073741824.0));
}

// A bake holds no root locations: each guide takes its hierarchy guide's, else the scalp
// location closest to its first point.
std::shared_ptr<const GuideSet>
withRootLocations(const GuideSet& guides, const GuideHierarchy* hierarchy, const ScalpMesh& scalp) {
    // Works on a copy, since the set passed in is const and may be shared. A guide with no points
    // and no hierarchy guide keeps the root it came with.
    auto located = std::make_shared<GuideSet>(guides);
    for (Guide& guide : located->guides) {
        const HierarchyGuide* known = hierarchy ? hierarchy->guide(guide.id) : nullptr;
        if (known)
            guide.root = known->root;
        else if (!guide.points.empty())
            guide.root =
                scalp.closestPoint(guide.points.front(), std::numeric_limits<float>::infinity())
                    .location;
    }
    return located;
}

} // namespace

// Makes the record on first use. It is held by pointer, so its address stays the same when other
// records are added, and SimulationTarget relies on that.
SessionSimulation& GroomSession::simulationRecord(const std::string& node) {
    std::unique_ptr<SessionSimulation>& record = simulations_[node];
    if (!record)
        record = std::make_unique<SessionSimulation>();
    return *record;
}

void GroomSession::setFrameRate(double framesPerSecond) {
    const double rate = exactFrameRate(framesPerSecond);
    // Compared after exactFrameRate, so setting the same rate again keeps the simulated frames.
    if (rate == frameRate_)
        return;
    frameRate_ = rate;
    // Cached frames are known by number, and a number stands for another time at a new rate. Bakes
    // stay, because they are read by time in seconds.
    for (auto& entry : simulations_)
        entry.second->cache.clear();
}

void GroomSession::setBakedSimulation(const std::string& node,
                                      std::shared_ptr<const BakedSimulation> bake) {
    // A null bake takes away the one set before. The cached frames are left as they are in both
    // cases.
    simulationRecord(node).baked = std::move(bake);
}

// An empty name clears every record. Bakes are not touched, so a fitting one still supplies guides
// afterwards.
void GroomSession::clearSimulations(const std::string& node) {
    for (auto& [name, record] : simulations_) {
        if (!node.empty() && name != node)
            continue;
        record->cache.clear();
        record->shownGuides = nullptr;
        record->shownKey = 0;
    }
}

std::shared_ptr<const BakedSimulation>
GroomSession::bakedSimulation(const std::string& node) const {
    const auto it = simulations_.find(node);
    return it == simulations_.end() ? nullptr : it->second->baked;
}

std::vector<std::pair<std::string, uint32_t>>
GroomSession::simulationTargets(const std::string& node) const {
    std::vector<std::pair<std::string, uint32_t>> targets;
    if (!liveGraph_)
        return targets;
    const Graph& graph = liveGraph_->graph;
    std::set<uint32_t> candidates = upstreamNodeIds(graph, liveGraph_->output);
    // The named node may lie off the path to the output, so what it depends on is added. An
    // unknown name adds nothing.
    if (!node.empty()) {
        const auto named = liveGraph_->nodeIds.find(node);
        if (named != liveGraph_->nodeIds.end())
            candidates.merge(upstreamNodeIds(graph, named->second));
    }
    // A bypassed node is neither a target itself nor counted in the depth of others.
    const auto activeSimulate = [&](uint32_t id) {
        return !graph.nodeConst(id).bypass && isSimulate(graph, id);
    };
    std::vector<std::tuple<std::size_t, std::string, uint32_t>> ordered;
    for (const auto& [name, id] : liveGraph_->nodeIds) {
        if (!candidates.count(id) || !activeSimulate(id))
            continue;
        // Depth is the number of active Simulate nodes upstream. A node has all those of any
        // simulation it depends on plus that one, so sorting by depth puts dependencies first: a
        // chain of three gets 0, 1 and 2. Equal depths fall back on the name, which keeps the
        // order stable between calls.
        std::size_t depth = 0;
        for (uint32_t upstream : upstreamNodeIds(graph, id))
            if (upstream != id && activeSimulate(upstream))
                ++depth;
        ordered.emplace_back(depth, name, id);
    }
    std::sort(ordered.begin(), ordered.end());
    for (const auto& [depth, name, id] : ordered)
        targets.emplace_back(name, id);
    return targets;
}

std::vector<SimulationTarget> GroomSession::simulationsFor(const std::string& node) {
    std::vector<SimulationTarget> targets;
    for (const auto& [name, id] : simulationTargets(node)) {
        SessionSimulation& record = simulationRecord(name);
        // Settings are read from the node on each call, so an edited parameter reaches the cache
        // before its frames are asked for.
        record.cache.configure(readSimSettings(liveGraph_->graph.nodeOperatorConst(id).params()),
                               frameRate_);
        targets.push_back({name, id, &record});
    }
    // A record whose name is no longer in the graph loses its frames but not its bake, which is
    // there again if the name comes back. Without a graph, every cache is cleared.
    for (auto& [name, record] : simulations_)
        if (!liveGraph_ || !liveGraph_->nodeIds.count(name))
            record->cache.clear();
    return targets;
}

std::vector<std::string> GroomSession::simulationNodeNames() const {
    std::vector<std::string> names;
    for (const auto& target : simulationTargets({}))
        names.push_back(target.first);
    return names;
}

// Lists every Simulate node in the graph, also bypassed ones and those the output does not use. It
// configures nothing, so a cache may still have older settings.
std::vector<SimulationStats> GroomSession::simulateNodes() const {
    std::vector<SimulationStats> list;
    if (!liveGraph_)
        return list;
    for (const auto& [name, id] : liveGraph_->nodeIds) {
        if (!isSimulate(liveGraph_->graph, id))
            continue;
        const SimSettings settings =
            readSimSettings(liveGraph_->graph.nodeOperatorConst(id).params());
        SimulationStats stats;
        stats.name = name;
        stats.startFrame = settings.startFrame;
        stats.live = settings.live;
        stats.settingsHash = settings.hash();
        const auto record = simulations_.find(name);
        if (record != simulations_.end()) {
            const SessionSimulation& simulation = *record->second;
            // The figures are given only when the cache was made with the node's present settings;
            // after an edit they stay at their defaults until the cache is configured again.
            if (simulation.cache.settingsHash() == stats.settingsHash) {
                stats.ranges = simulation.cache.cachedRanges();
                stats.frames = simulation.cache.frameCount();
                stats.stepMs = simulation.cache.lastStepMs();
                stats.bytes = simulation.cache.memoryBytes();
            }
            const BakedSimulation* bake = simulation.baked.get();
            if (bake && bake->frameReader) {
                stats.baked = bakeMatches(*bake, stats.settingsHash);
                // A bake that does not fit the settings is still listed with its range and file,
                // marked as stale.
                stats.bakeStale = !stats.baked;
                stats.bakedFirst = roundedFrame(bake->startTime, frameRate_);
                stats.bakedLast = roundedFrame(bake->endTime, frameRate_);
                stats.bakedFile = bake->path;
            }
        }
        list.push_back(std::move(stats));
    }
    return list;
}

// Reads the cache alone: a bake is not consulted, and the guides are not moved along the scalp.
std::shared_ptr<const GuideSet> GroomSession::simulationFrames(const std::string& node,
                                                               int32_t frame) const {
    const auto it = simulations_.find(node);
    return it == simulations_.end() ? nullptr : it->second->cache.guidesAt(frame);
}

uint64_t GroomSession::simulationSettingsHash(const std::string& node) const {
    const GraphNode* simulate = simulateNode(liveGraph_.get(), node);
    return simulate ? readSimSettings(simulate->op->params()).hash() : 0;
}

// Needs a live graph, which it uses unchecked. The rest scalp is passed only while following is
// on, and is null otherwise.
SimInputs GroomSession::simInputs(const SimulationTarget& target, const EvalContext& context,
                                  uint64_t* key) {
    return simulationInputs(liveGraph_->graph, target.id, context, graphScalp_,
                            following_ ? followRestScalp_.get() : nullptr, key);
}

bool GroomSession::useBaked(const SessionSimulation& simulation, double time) const {
    const BakedSimulation* bake = simulation.baked.get();
    if (!bake || !bake->frameReader || !bakeMatches(*bake, simulation.cache.settings().hash()))
        return false;
    // Half a frame of slack at each end lets a time that rounds to the first or last frame use the
    // bake. At 25 frames per second that is 0.02 s, so a bake from 1 to 2 s serves 0.98 to 2.02 s.
    const double slack = 0.5 / frameRate_;
    return bake->startTime - slack <= time && time <= bake->endTime + slack;
}

std::pair<std::shared_ptr<const GuideSet>, uint64_t>
GroomSession::simulatedGuidesAt(const SessionSimulation& simulation, double time) const {
    double fraction = 0.0;
    const int32_t frame = splitFrame(time, frameRate_, &fraction);
    // This comes before the bake is looked at, so a time before the start frame has no guides even
    // where a bake reaches further back.
    if (frame < simulation.cache.settings().startFrame)
        return {nullptr, 0};
    SimulatedGuides simulated;
    const bool baked = useBaked(simulation, time);
    if (baked) {
        std::shared_ptr<const GuideSet> guides = simulation.baked->frameReader(time);
        if (!guides)
            return {nullptr, 0};
        // The key follows the guides' content as well as the bake's own key, so a frame with other
        // guides gets another key.
        const uint64_t key =
            hashCombine(hashCombine(kBakeSeed, guides->contentHash()), simulation.baked->key);
        simulated = {std::move(guides), key};
    } else {
        simulated = cachedSimulationGuides(simulation.cache, frame, fraction);
        if (!simulated.first)
            return {nullptr, 0};
    }
    if (following_ && followRestScalp_ && graphScalp_) {
        // Roots must be found before the guides are moved along the scalp. Only baked guides need
        // this step.
        if (baked)
            simulated.first =
                withRootLocations(*simulated.first, currentHierarchyValue_.get(), *graphScalp_);
        simulated = followedAlongScalp(std::move(simulated), *graphScalp_, *followRestScalp_);
    }
    return simulated;
}

// The context keeps a pointer to inputs, so they must outlive it, and guides set in them later are
// seen through it. Density and point budget are those of the last request that prepared or
// detached simulations.
EvalContext GroomSession::simulationContext(double time, const GraphInputs& inputs) const {
    EvalContext context;
    context.time = time;
    context.framesPerSecond = frameRate_;
    context.inputs = &inputs;
    context.pathResolver = pathResolver();
    context.scale = scaleFactor_;
    context.density = keptDensity_;
    context.pointBudget = keptPointBudget_;
    return context;
}

void GroomSession::checkSimulationInputs(const SimulationTarget& target, double time,
                                         const GraphInputs& inputs) {
    uint64_t key = 0;
    // Called for the key alone; the inputs it returns are dropped.
    simInputs(target, simulationContext(time, inputs), &key);
    SessionSimulation& record = *target.simulation;
    // With no expected key there is nothing to compare, so the frames stay. The new key is noted
    // only afterwards, or the comparison would be with itself.
    if (const std::optional<uint64_t> expected = expectedInputsKey(record, time);
        expected && *expected != key)
        record.cache.clear();
    record.noteCheck(time, key);
}

// A frame's stored key is the best evidence, but it counts only for a time exactly on that frame
// and when it is not 0. Next comes the key of the last check, if that was for exactly this time.
// An empty result means that a change of inputs cannot be judged.
std::optional<uint64_t> GroomSession::expectedInputsKey(const SessionSimulation& record,
                                                        double time) const {
    double fraction = 0.0;
    const int32_t frame = splitFrame(time, frameRate_, &fraction);
    const uint64_t frameKey = record.cache.frameInputKey(frame);
    if (fraction == 0.0 && record.cache.hasFrame(frame) && frameKey != 0)
        return frameKey;
    if (record.checked && record.checkedTime == time)
        return record.checkedKey;
    return std::nullopt;
}

// Tells whether the frames from first to last depend on being evaluated in order. Scalp history is
// reason enough; otherwise each simulation needs a fitting bake over the part of the range from
// its start frame on. For frames 1 to 50 and start frame 10, a bake of 10 to 60 will do, but one
// of 12 to 60 will not.
bool GroomSession::needsFrameOrder(const std::string& node, int32_t first, int32_t last) const {
    if (scalpHistoryFrameCount(node) >= 1)
        return true;
    for (const auto& [name, id] : simulationTargets(node)) {
        const SimSettings settings =
            readSimSettings(liveGraph_->graph.nodeOperatorConst(id).params());
        const int32_t start = std::max(first, settings.startFrame);
        // The whole range lies before this simulation's start frame, where it gives no guides.
        if (start > last)
            continue;
        const auto record = simulations_.find(name);
        const BakedSimulation* bake =
            record == simulations_.end() ? nullptr : record->second->baked.get();
        if (!bake || !bake->frameReader || !bakeMatches(*bake, settings.hash()) ||
            roundedFrame(bake->startTime, frameRate_) > start ||
            roundedFrame(bake->endTime, frameRate_) < last)
            return true;
    }
    return false;
}

} // namespace velloran
