#include "session/GroomSession.h"

#include "graph/EvalContext.h"
#include "graph/FieldValue.h"
#include "graph/GraphInputs.h"
#include "graph/coerceParamValue.h"
#include "graph/followGuideSetAlongScalp.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "session/lerpGuides.h"
#include "session/splitFrame.h"
#include "session/upstreamNodeIds.h"
#include "simulation/BakedSimulation.h"
#include "simulation/SimMaps.h"
#include "strands/frameRate.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace velloran {

namespace {

constexpr uint64_t kInputsSeed = 0xe270a9538814747ull;
constexpr uint64_t kWaterTag = 0x3A7E;
constexpr uint64_t kFrictionTag = 0xF71C;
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

bool bakeMatches(const BakedSimulation& bake, uint64_t settingsHash) {
    return bake.key == 0 || bake.key == settingsHash;
}

int32_t roundedFrame(double seconds, double framesPerSecond) {
    const double frames = std::round(secondsToFrames(seconds, framesPerSecond));
    return static_cast<int32_t>(std::clamp(frames, -1073741824.0, 1073741824.0));
}

// A bake holds no root locations: each guide takes its hierarchy guide's, else the scalp
// location closest to its first point.
std::shared_ptr<const GuideSet>
withRootLocations(const GuideSet& guides, const GuideHierarchy* hierarchy, const ScalpMesh& scalp) {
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

SessionSimulation& GroomSession::simulationRecord(const std::string& node) {
    std::unique_ptr<SessionSimulation>& record = simulations_[node];
    if (!record)
        record = std::make_unique<SessionSimulation>();
    return *record;
}

void GroomSession::setFrameRate(double framesPerSecond) {
    const double rate = exactFrameRate(framesPerSecond);
    if (rate == frameRate_)
        return;
    frameRate_ = rate;
    for (auto& entry : simulations_)
        entry.second->cache.clear();
}

void GroomSession::setBakedSimulation(const std::string& node,
                                      std::shared_ptr<const BakedSimulation> bake) {
    simulationRecord(node).baked = std::move(bake);
}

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
    if (!node.empty()) {
        const auto named = liveGraph_->nodeIds.find(node);
        if (named != liveGraph_->nodeIds.end())
            candidates.merge(upstreamNodeIds(graph, named->second));
    }
    const auto activeSimulate = [&](uint32_t id) {
        return !graph.nodeConst(id).bypass && isSimulate(graph, id);
    };
    std::vector<std::tuple<std::size_t, std::string, uint32_t>> ordered;
    for (const auto& [name, id] : liveGraph_->nodeIds) {
        if (!candidates.count(id) || !activeSimulate(id))
            continue;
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
        record.cache.configure(readSimSettings(liveGraph_->graph.nodeOperatorConst(id).params()),
                               frameRate_);
        targets.push_back({name, id, &record});
    }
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
            if (simulation.cache.settingsHash() == stats.settingsHash) {
                stats.ranges = simulation.cache.cachedRanges();
                stats.frames = simulation.cache.frameCount();
                stats.stepMs = simulation.cache.lastStepMs();
                stats.bytes = simulation.cache.memoryBytes();
            }
            const BakedSimulation* bake = simulation.baked.get();
            if (bake && bake->frameReader) {
                stats.baked = bakeMatches(*bake, stats.settingsHash);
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

std::shared_ptr<const GuideSet> GroomSession::simulationFrames(const std::string& node,
                                                               int32_t frame) const {
    const auto it = simulations_.find(node);
    return it == simulations_.end() ? nullptr : it->second->cache.guidesAt(frame);
}

uint64_t GroomSession::simulationSettingsHash(const std::string& node) const {
    const GraphNode* simulate = simulateNode(liveGraph_.get(), node);
    return simulate ? readSimSettings(simulate->op->params()).hash() : 0;
}

SimInputs GroomSession::simInputs(const SimulationTarget& target, const EvalContext& context,
                                  uint64_t* key) {
    Graph& graph = liveGraph_->graph;
    const uint32_t id = target.id;
    const auto inputValue = [&](std::size_t slot) -> PortValue {
        if (!graph.inputSource(id, slot))
            return {};
        uint32_t source = 0;
        uint64_t output = 0;
        graph.inputSource(id, slot, &source, &output);
        return graph.evaluateOutput(source, output, context);
    };

    SimInputs inputs;
    std::shared_ptr<const GuideSet> guides = sharedInput<GuideSet>(inputValue(0));
    if (const auto collider = sharedInput<ScalpMesh>(inputValue(1))) {
        inputs.colliders.push_back(collider);
        uint32_t source = 0;
        graph.inputSource(id, 1, &source);
        const Operator& feeding = graph.nodeOperatorConst(source);
        inputs.colliderFriction.push_back(
            feeding.typeName() == "ColliderMesh"
                ? static_cast<float>(feeding.params().getNumber("friction", -1.0))
                : -1.0f);
    }
    inputs.water = sharedInput<ScalpMesh>(inputValue(2));
    inputs.scalp = graphScalp_;
    if (following_ && guides && followRestScalp_ && graphScalp_)
        guides = followGuideSetAlongScalp(guides, *followRestScalp_, *graphScalp_);
    inputs.guides = guides ? guides : std::make_shared<const GuideSet>();

    ParamSet params = graph.nodeOperatorConst(id).params();
    const GraphNode& node = graph.nodeConst(id);
    const std::size_t ownInputs = graph.nodeOperatorConst(id).inputs().size();
    for (std::size_t i = 0; i < node.exposedParams.size(); ++i) {
        const std::string& name = node.exposedParams[i];
        const PortValue value = inputValue(ownInputs + i);
        if (const auto field = sharedInput<FieldValue>(value))
            params.setField(name, field);
        else if (const auto uniform = sharedInput<UniformValue>(value))
            if (!graph.hasInput(id, name))
                if (auto constant = constantFieldOf(&uniform->value))
                    params.setField(name, std::move(constant));
    }
    inputs.maps = makeSimMaps(params, *inputs.guides, inputs.scalp.get());

    if (key) {
        uint64_t h = hashCombine(kInputsSeed, inputs.guides->contentHash());
        h = hashCombine(h, inputs.scalp ? inputs.scalp->surfaceKey() : uint64_t{0});
        for (const auto& collider : inputs.colliders)
            h = hashCombine(h, collider->surfaceKey());
        if (inputs.water) {
            h = hashCombine(h, kWaterTag);
            h = hashCombine(h, inputs.water->surfaceKey());
        }
        for (float friction : inputs.colliderFriction) {
            if (!(friction >= 0.0f))
                continue;
            h = hashCombine(h, kFrictionTag);
            h = hashCombine(h, friction);
        }
        if (inputs.maps)
            h = hashCombine(h, inputs.maps->hash());
        *key = h;
    }
    return inputs;
}

bool GroomSession::useBaked(const SessionSimulation& simulation, double time) const {
    const BakedSimulation* bake = simulation.baked.get();
    if (!bake || !bake->frameReader || !bakeMatches(*bake, simulation.cache.settings().hash()))
        return false;
    const double slack = 0.5 / frameRate_;
    return bake->startTime - slack <= time && time <= bake->endTime + slack;
}

std::pair<std::shared_ptr<const GuideSet>, uint64_t>
GroomSession::simulatedGuidesAt(const SessionSimulation& simulation, double time) const {
    double fraction = 0.0;
    const int32_t frame = splitFrame(time, frameRate_, &fraction);
    if (frame < simulation.cache.settings().startFrame)
        return {nullptr, 0};
    std::shared_ptr<const GuideSet> guides;
    uint64_t key = 0;
    const bool baked = useBaked(simulation, time);
    if (baked) {
        guides = simulation.baked->frameReader(time);
        if (!guides)
            return {nullptr, 0};
        key = hashCombine(hashCombine(kBakeSeed, guides->contentHash()), simulation.baked->key);
    } else {
        const SimCache& cache = simulation.cache;
        guides = cache.guidesAt(frame);
        if (!guides)
            return {nullptr, 0};
        key = cache.frameStamp(frame);
        if (fraction > 0.0 && cache.hasFrame(frame + 1)) {
            guides = lerpGuides(guides, cache.guidesAt(frame + 1), static_cast<float>(fraction));
            key = hashCombine(hashCombine(key, cache.frameStamp(frame + 1)),
                              static_cast<float>(fraction));
        }
    }
    if (following_ && followRestScalp_ && graphScalp_) {
        if (baked)
            guides = withRootLocations(*guides, currentHierarchyValue_.get(), *graphScalp_);
        guides = followGuideSetAlongScalp(guides, *graphScalp_, *followRestScalp_);
        key = hashCombine(key, graphScalp_->surfaceKey());
    }
    return {guides, key};
}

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
    simInputs(target, simulationContext(time, inputs), &key);
    SessionSimulation& record = *target.simulation;
    double fraction = 0.0;
    const int32_t frame = splitFrame(time, frameRate_, &fraction);
    const uint64_t frameKey = record.cache.frameInputKey(frame);
    if (fraction == 0.0 && record.cache.hasFrame(frame) && frameKey != 0) {
        if (frameKey != key)
            record.cache.clear();
    } else if (record.checked && record.checkedTime == time && key != record.checkedKey) {
        record.cache.clear();
    }
    record.checked = true;
    record.checkedTime = time;
    record.checkedKey = key;
}

bool GroomSession::needsFrameOrder(const std::string& node, int32_t first, int32_t last) const {
    if (scalpHistoryFrameCount(node) >= 1)
        return true;
    for (const auto& [name, id] : simulationTargets(node)) {
        const SimSettings settings =
            readSimSettings(liveGraph_->graph.nodeOperatorConst(id).params());
        const int32_t start = std::max(first, settings.startFrame);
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
