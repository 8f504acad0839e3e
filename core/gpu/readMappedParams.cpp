/*
 * Decides which mapped params of a chain the GPU can read, and samples them on the cached strands
 * that reach each node. readMappedParams takes the chain step by step through readStep, which puts
 * a node's affect in slot 2 and the params of its kind in slots 0 and 1. For each param
 * checkMappedParam turns away what cannot be read, and readField samples the rest and compares it
 * with what the steps of the chain write. A refusal travels up as false with a reason, and the
 * caller's values are replaced only once every step has passed.
 */
#include "gpu/readMappedParams.h"

#include "expression/expressionReads.h"
#include "gpu/FieldReads.h"
#include "gpu/LookKind.h"
#include "gpu/boundParams.h"
#include "gpu/compileFieldProgram.h"
#include "gpu/dragQueries.h"
#include "gpu/mappedSlots.h"
#include "gpu/plannerQueries.h"
#include "graph/GraphDocument.h"
#include "graph/ScalarField.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <atomic>

namespace velloran::gpu {
namespace {

constexpr std::size_t sampleGrain = 1024;

// fetch_add returns the old value, so the first stamp handed out is 1 and 0 stays free for
// "nothing mapped" in prepareInputs. Being atomic, it gives reads on different threads different
// stamps.
std::atomic<uint64_t> lastStamp{0};

// Null both for an absent param and for one that holds another kind of value. The pointer leads
// into params, so it is good only until that value is replaced.
const MapRef* mapOf(const ParamSet& params, const std::string& param) {
    auto value = params.values.find(param);
    if (value == params.values.end())
        return nullptr;
    return std::get_if<MapRef>(&value->second);
}

// Steps 5 to 10 of the check, which may throw.
bool readField(const MappedParamContext& c, const ParamSet& params, const std::string& param,
               bool perPointAllowed, MappedParam& slot, bool tieTailAllowed, std::string& reason) {
    const std::string label = c.doc.nodeName(c.steps[c.stepIndex].node) + "." + param;
    ScalarField field(params, param, c.scalp, nullptr);
    // Sampling comes first because the tests below look at slot.mode.
    sampleField(field, *c.strands, perPointAllowed, slot);
    const MapRef* map = mapOf(params, param);
    const FieldReads reads = fieldReads(c.doc, c.steps, c.stepIndex, map, field.readsStrands());
    if (reads.wetLevelWrites) {
        reason = label + " reads the wetness a Wet before it writes (the CPU's)";
        return false;
    }
    if (reads.tieWrites) {
        // What a Tie writes can be read in one narrow case: an attribute map, sampled per point,
        // from a known Tie step, with no channel lost or rewritten. readStep allows it for affect
        // and not for the other params.
        const bool tail = tieTailAllowed && reads.source &&
                          reads.source->kind == MapSource::attribute && !reads.lost &&
                          !reads.pointChannelRewritten && !reads.strandChannelRewritten &&
                          !reads.readsInfluence && reads.tieStep != -1 && slot.mode == 2;
        if (!tail) {
            reason = label + " reads the tail a Tie before it writes (the CPU's)";
            return false;
        }
        // The step and the map's range go with the slot, since uploadMappedValues leaves out the
        // samples of a slot that has a tieStep.
        slot.tieStep = reads.tieStep;
        slot.mapMin = reads.source->min;
        slot.mapMax = reads.source->max;
        return true;
    }
    const uint32_t node = c.steps[c.stepIndex].node;
    const bool programAllowed = !(reads.changed || reads.pointChannelRewritten);
    const bool readsRun =
        reads.readsStrands || reads.readsInfluence || reads.strandChannelRewritten;
    // Stable means that the samples hold whatever the run does to the strands: the field reads
    // nothing that the run changes, or fedByControl accepts the param.
    slot.stable = (programAllowed && !readsRun) || fedByControl(c.doc, node, param);
    slot.readsBlend = programAllowed && reads.strandChannelRewritten;
    // Step 0 has no earlier step in the chain that could change what the field reads, so its
    // samples are enough without a program.
    if (c.stepIndex > 0 && programAllowed && (reads.readsStrands || reads.readsInfluence) &&
        slot.mode == 1) {
        FieldAnalysis analysis;
        analysis.map = map;
        analysis.sourceChannel = reads.readsInfluence ? reads.channel : std::string();
        analysis.scalp = c.scalp;
        std::string ignored;
        // A field that does not compile is no failure: the reason is dropped, the samples stay in
        // the slot and the method still returns true.
        slot.program = compileFieldProgram(analysis, *c.strands, ignored);
    }
    return true;
}

// Fills the slot from the strands' own widths instead of a param. There must be exactly one width
// per point, 800 for 800 points, and strands without any points are refused too.
bool readCoilWidths(const GraphDocument& doc, const MappedParamContext& c, MappedParam& slot,
                    std::string& reason) {
    if (!c.strands) {
        reason = "not evaluated";
        return false;
    }
    const std::vector<float>& widths = c.strands->widths.get();
    if (widths.size() != c.strands->pointCount() || widths.empty()) {
        reason = doc.nodeName(c.steps[c.stepIndex].node) + ": the strands carry no widths";
        return false;
    }
    slot.mode = 2;
    slot.values = std::make_shared<const std::vector<float>>(widths);
    slot.stable = true;
    slot.coilByWidth = true;
    return true;
}

bool readStep(const GraphDocument& doc, const LookChain& chain, std::size_t i,
              const ScalpMesh* scalp, LookNodeFields& fields, std::string& reason) {
    const LookStep& step = chain.steps[i];
    const MappedParamContext context{doc, chain.steps, i, strandsReaching(doc, step.node), scalp};
    // The steps of one node stand next to each other and affect is read at the first only: for
    // nodes 5, 5, 7 that is at steps 0 and 2.
    const bool firstOfNode = i == 0 || chain.steps[i - 1].node != step.node;
    const bool tie = step.kind == kindNumber(LookKind::Tie);
    // A Tie is left out here because its affect arrives through slot 0, which the test at the end
    // of this method relies on.
    if (!tie && firstOfNode &&
        !checkMappedParam(context, "affect", true, fields.slots[2], true, reason))
        return false;
    if (step.level != -1 || step.kind < 1 || step.kind > 25)
        return true;
    const std::array<SlotParam, 2> params = kindSlotParams(doc, step);
    const bool coil =
        step.kind == kindNumber(LookKind::Curl) &&
        doc.graph.nodeOperatorConst(step.node).params().getString("shape", "") == "coil";
    for (std::size_t s = 0; s < 2; ++s) {
        if (params[s].name.empty())
            continue;
        // A coil's slot 0 takes the widths in place of the param, while slot 1 is read as usual.
        if (coil && s == 0) {
            if (!readCoilWidths(doc, context, fields.slots[0], reason))
                return false;
            continue;
        }
        if (!checkMappedParam(context, params[s].name, params[s].perPoint, fields.slots[s], false,
                              reason))
            return false;
    }
    if (tie && fields.slots[0].mode == 2) {
        reason = doc.nodeName(step.node) + "'s affect varies along its strands (the CPU's)";
        return false;
    }
    return true;
}

} // namespace

void sampleField(ScalarField& field, const StrandSet& strands, bool perPointAllowed,
                 MappedParam& slot) {
    // Runs before the parallel loops, so strands that lack an attribute are reported before any
    // value is read.
    field.validate(strands);
    slot.readsStrands = field.readsStrands();
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    if (perPointAllowed && field.perPoint()) {
        auto sampled = std::make_shared<std::vector<float>>(strands.pointCount(), 0.0f);
        float* values = sampled->data();
        // Each strand writes only its own range, so the threads need no lock. With offsets 0, 8,
        // 20, strand 1 fills values 8 to 19.
        parallelFor(
            0, strands.strandCount(),
            [&](std::size_t s) { field.atStrandPoints(strands, s, values + offsets[s]); },
            sampleGrain);
        slot.mode = 2;
        slot.values = std::move(sampled);
        return;
    }
    auto sampled = std::make_shared<std::vector<float>>(strands.strandCount(), 0.0f);
    float* values = sampled->data();
    parallelFor(
        0, strands.strandCount(), [&](std::size_t s) { values[s] = field.atStrand(strands, s); },
        sampleGrain);
    slot.mode = 1;
    slot.values = std::move(sampled);
}

bool checkMappedParam(const MappedParamContext& context, const std::string& param,
                      bool perPointAllowed, MappedParam& slot, bool tieTailAllowed,
                      std::string& reason) {
    const uint32_t node = context.steps[context.stepIndex].node;
    ParamSet params = boundParams(context.doc, node);
    // Tested before the strands, so a chain without mapped params passes even when nothing has
    // been evaluated.
    if (!isMappedParam(params, param))
        return true;
    if (!context.strands) {
        reason = "not evaluated";
        return false;
    }
    const std::string label = context.doc.nodeName(node) + "." + param;
    const MapRef* map = mapOf(params, param);
    // A mapped param without a map of its own gets the constant 1.0 before the field is built.
    // params is a local copy, so the document keeps its value.
    if (!map)
        params.set(param, 1.0);
    if (map && map->kind == MapSource::expression) {
        const ExpressionReads reads = expressionReads(map->source);
        if (reads.readsTime || !reads.maps.empty()) {
            reason = label + " reads the time or a map (the CPU's)";
            return false;
        }
    }
    // Exceptions from building or sampling the field become a reason that starts with the node and
    // param name, so one bad param refuses the chain instead of ending the caller.
    try {
        return readField(context, params, param, perPointAllowed, slot, tieTailAllowed, reason);
    } catch (const std::exception& error) {
        reason = label + ": " + error.what();
        return false;
    }
}

bool readMappedParams(const GraphDocument& doc, const LookChain& chain, const ScalpMesh* scalp,
                      MappedValues& mapped, std::string& reason) {
    MappedValues read;
    read.sources = chainStrands(doc, chain);
    // One entry per step, which prepareInputs later compares with the number of plan nodes.
    read.fields.resize(chain.steps.size());
    for (std::size_t i = 0; i < chain.steps.size(); ++i) {
        if (!readStep(doc, chain, i, scalp, read.fields[i], reason))
            return false;
    }
    read.stamp = lastStamp.fetch_add(1) + 1;
    mapped = std::move(read);
    return true;
}

} // namespace velloran::gpu
