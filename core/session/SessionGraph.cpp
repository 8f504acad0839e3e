#include "session/SessionGraph.h"

#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "guides/FlowField.h"
#include "guides/FlowSet.h"
#include "guides/GuideHierarchy.h"
#include "guides/PartLines.h"
#include "guides/PartSet.h"
#include "mesh/ScalpMesh.h"
#include "session/publishGroomInputs.h"
#include "strands/InstanceSet.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <algorithm>
#include <unordered_map>

namespace velloran {

SessionGraph::SessionGraph(GraphDocument document, const SessionGraph* other)
    : document_(std::move(document)) {
    if (other != nullptr) {
        document_.graph.adoptCache(other->document_.graph);
        setCaching(other->caching_);
    }
}

SessionGraph::~SessionGraph() = default;

void SessionGraph::setCaching(bool on) {
    caching_ = on;
    document_.graph.setCaching(on);
}

std::shared_ptr<const GuideHierarchy> SessionGraph::restHierarchyFor(const SessionInputs& inputs,
                                                                     uint64_t surface) {
    if (!inputs.hierarchy)
        return nullptr;
    const bool scalpHasRestPose = inputs.restScalp && !inputs.restScalp->restPoints().empty();
    if (inputs.hierarchyOnScalp && !scalpHasRestPose)
        return inputs.hierarchy;
    const uint64_t key = hashCombine(inputs.hierarchy->hash(), surface);
    if (!restHierarchy_ || key != restHierarchyKey_) {
        auto copy = std::make_shared<GuideHierarchy>(*inputs.hierarchy);
        copy->refresh(inputs.restScalp.get());
        restHierarchy_ = std::move(copy);
        restHierarchyKey_ = key;
    }
    return restHierarchy_;
}

std::shared_ptr<const PartLines> SessionGraph::restPartsFor(const SessionInputs& inputs,
                                                            uint64_t surface) {
    const PartSet* parts = inputs.partSet;
    if (parts == nullptr || parts->parts.empty() || !inputs.restScalp)
        return nullptr;
    const uint64_t key = hashCombine(partSetHash(*parts), surface);
    if (!restParts_ || key != restPartsKey_) {
        restParts_ = std::make_shared<const PartLines>(*parts, *inputs.restScalp);
        restPartsKey_ = key;
    }
    return restParts_;
}

std::shared_ptr<const FlowField> SessionGraph::restFlowFor(const SessionInputs& inputs,
                                                           uint64_t surface) {
    const FlowSet* flow = inputs.flowSet;
    if (flow == nullptr || flow->empty() || !inputs.restScalp)
        return nullptr;
    const uint64_t key = hashCombine(flowSetHash(*flow), surface);
    if (!restFlow_ || key != restFlowKey_) {
        restFlow_ = std::make_shared<const FlowField>(*flow, *inputs.restScalp);
        restFlowKey_ = key;
    }
    return restFlow_;
}

namespace {

uint64_t inputsHash(const GraphInputs& inputs) {
    uint64_t h = 0xcf294d6e7526d148ull;
    for (const auto& [name, entry] : inputs.values)
        h = hashCombine(hashString(h, name), entry.stamp);
    return h;
}

bool needsRestLength(const InstanceSpec& spec) {
    return spec.pinToRest || spec.fitStrand || spec.isScale;
}

} // namespace

std::shared_ptr<const StrandSet>
SessionGraph::evaluateWithInputs(std::shared_ptr<const StrandSet> strands,
                                 const std::string& outputName, const SessionInputs& inputs,
                                 const EvalContext& context) {
    if (!strands || !strands->instances || !strands->instances->followsStrandShape())
        return strands;
    uint32_t node = document_.output;
    if (!outputName.empty()) {
        const auto found = document_.nodeIds.find(outputName);
        if (found == document_.nodeIds.end())
            return strands;
        node = found->second;
    }

    const uint64_t surface = inputs.restScalp ? inputs.restScalp->surfaceKey() : 0;
    const auto hierarchy = restHierarchyFor(inputs, surface);
    const auto parts = restPartsFor(inputs, surface);
    const auto flow = restFlowFor(inputs, surface);

    GraphInputs restInputs;
    setGroomInputs(restInputs, inputs.restScalp, inputs.guides, hierarchy, parts, flow);
    setNamedInputs(restInputs, inputs.controls);
    setScalpMapInputs(restInputs, inputs.mapCatalog);

    EvalContext restContext = context;
    restContext.time = 0.0;
    restContext.inputs = &restInputs;
    restContext.requestFlag = false;

    const uint64_t key =
        hashCombine(hashCombine(inputsHash(restInputs), restContext.hash()), uint64_t{node});
    if (caching_ || !restResult_ || key != restResultKey_) {
        const uint64_t runsBefore = document_.graph.nodeEvaluations;
        auto result = document_.graph.evaluateStrands(node, restContext);
        if (document_.graph.nodeEvaluations != runsBefore)
            ++graphRuns_;
        restResult_ = std::move(result);
        restResultKey_ = key;
    }
    if (!restResult_)
        return strands;
    if (strands != lastSource_ || restResult_ != lastRest_ || !carried_) {
        carried_ = instanceCarry(*strands, *restResult_);
        lastSource_ = strands;
        lastRest_ = restResult_;
    }
    return carried_;
}

std::shared_ptr<const StrandSet> instanceCarry(const StrandSet& strands, const StrandSet& rest) {
    std::unordered_map<uint64_t, uint64_t> restIndex;
    const std::vector<uint64_t>& restIds = rest.ids.get();
    restIndex.reserve(restIds.size());
    for (uint64_t i = 0; i < restIds.size(); ++i)
        restIndex.emplace(restIds[i], i);

    auto instances = std::make_shared<InstanceSet>(*strands.instances);
    std::unordered_map<uint64_t, float> lengths;
    const auto restLengthOf = [&](uint64_t id) {
        const auto known = lengths.find(id);
        if (known != lengths.end())
            return known->second;
        float length = -1.0f;
        if (const auto found = restIndex.find(id); found != restIndex.end()) {
            const uint64_t count = rest.strandPointCount(found->second);
            length = count < 2 ? 0.0f : polylineLength(rest.strandPoints(found->second), count);
        }
        lengths.emplace(id, length);
        return length;
    };
    for (InstanceSpec& spec : instances->specs) {
        if (!needsRestLength(spec))
            continue;
        if (spec.pinToRest)
            spec.restDistance = -1.0f;
        const bool sized = spec.fitStrand || spec.isScale;
        if (sized)
            spec.restLength = -1.0f;
        const float length = restLengthOf(spec.strandId);
        if (length < 0.0f)
            continue;
        if (spec.pinToRest)
            spec.restDistance = length * std::clamp(spec.t, 0.0f, 1.0f);
        if (sized)
            spec.restLength = length;
    }
    auto carried = std::make_shared<StrandSet>(strands);
    carried->instances = std::move(instances);
    return carried;
}

} // namespace velloran
