/*
 * Evaluates a second copy of the graph at rest and writes the resulting strand lengths into the
 * instances of the current strands. evaluateWithInputs builds the rest inputs and context, runs or
 * reuses the rest evaluation, and passes both strand sets to instanceCarry, which matches them by
 * strand id. Results are kept between calls, so unchanged strands and rest result yield the same
 * object again.
 */
#include "session/SessionGraph.h"

#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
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
    // The switch is copied after the cache is adopted, so if the other graph had caching off, this
    // one ends with it off as well.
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

namespace {

// Covers names and stamps, not the values themselves, so an input whose content changes must also
// change its stamp or a kept rest result is reused.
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

    GraphInputs restInputs;
    setGroomInputs(restInputs, inputs.restScalp, inputs.guides, inputs.restHierarchy,
                   inputs.restParts, inputs.restFlow);
    setNamedInputs(restInputs, inputs.controls);
    setScalpMapInputs(restInputs, inputs.mapCatalog);

    EvalContext restContext = context;
    restContext.time = 0.0;
    // Points at a local, so this context must not be used after the call returns.
    restContext.inputs = &restInputs;
    restContext.requestFlag = false;

    const uint64_t key =
        hashCombine(hashCombine(inputsHash(restInputs), restContext.hash()), uint64_t{node});
    // With caching on the graph is asked each time and its own cache saves the work; with caching
    // off the key decides whether the kept result still holds.
    if (caching_ || !restResult_ || key != restResultKey_) {
        const uint64_t runsBefore = document_.graph.nodeEvaluations;
        auto result = document_.graph.evaluateStrands(node, restContext);
        // A call answered wholly from the cache leaves the counter unchanged and is not counted as
        // a run.
        if (document_.graph.nodeEvaluations != runsBefore)
            ++graphRuns_;
        restResult_ = std::move(result);
        restResultKey_ = key;
    }
    if (!restResult_)
        return strands;
    // Compares pointers, not content. Holding lastSource_ and lastRest_ keeps both objects alive,
    // so a new set cannot reuse an old address and pass for it.
    if (strands != lastSource_ || restResult_ != lastRest_ || !carried_) {
        carried_ = instanceCarry(*strands, *restResult_);
        lastSource_ = strands;
        lastRest_ = restResult_;
    }
    return carried_;
}

// Requires strands.instances to be set, as it is dereferenced unchecked; evaluateWithInputs tests
// it beforehand.
std::shared_ptr<const StrandSet> instanceCarry(const StrandSet& strands, const StrandSet& rest) {
    std::unordered_map<uint64_t, uint64_t> restIndex;
    const std::vector<uint64_t>& restIds = rest.ids.get();
    restIndex.reserve(restIds.size());
    // With duplicate ids the first strand wins, since emplace does not overwrite.
    for (uint64_t i = 0; i < restIds.size(); ++i)
        restIndex.emplace(restIds[i], i);

    auto instances = std::make_shared<InstanceSet>(*strands.instances);
    std::unordered_map<uint64_t, float> lengths;
    // Measures each strand once however many instances sit on it, and remembers a missing strand
    // as -1 too. A strand with fewer than two points has length 0, which counts as found.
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
        // Reset before the lookup, so a value copied from the input cannot survive when the strand
        // is missing at rest.
        if (spec.pinToRest)
            spec.restDistance = -1.0f;
        const bool sized = spec.fitStrand || spec.isScale;
        if (sized)
            spec.restLength = -1.0f;
        const float length = restLengthOf(spec.strandId);
        if (length < 0.0f)
            continue;
        // With a rest length of 8, t = 0.25 gives 2, and t = 1.5 is clamped to give 8.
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
