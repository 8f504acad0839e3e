/*
 * Tells whether the channels a mapped param reads are rewritten by the steps before its node. It
 * compares each earlier step's cached input strands with its cached output and sorts the
 * differences by the kind of step. fieldReads finds the channel names behind a map and gathers the
 * findings for all of them in one summary; channelKept gives a plain yes or no for a single
 * per-strand channel.
 */
#include "gpu/FieldReads.h"

#include "expression/Expression.h"
#include "gpu/LookKind.h"
#include "gpu/chainWalk.h"
#include "gpu/plannerQueries.h"
#include "graph/GraphDocument.h"
#include "graph/ParamValue.h"
#include "graph/mapExpression.h"
#include "strands/StrandSet.h"

namespace velloran::gpu {
namespace {

struct StepStrands {
    std::shared_ptr<const StrandSet> in;
    std::shared_ptr<const StrandSet> out;
};

// Input 0 carries the strands a step works on. Either side may be null, and callers must check
// before comparing.
StepStrands strandsAround(const GraphDocument& doc, const LookStep& step) {
    return {cachedStrands(doc, inputNode(doc, step.node, 0)), cachedStrands(doc, step.node)};
}

// Attribute and guide maps name their one channel directly, an expression has to be compiled to
// learn its names, and other kinds read none.
std::vector<std::string> channelsRead(const MapRef& map) {
    if (map.kind == MapSource::attribute || map.kind == MapSource::guide)
        return {map.source};
    if (map.kind != MapSource::expression)
        return {};
    return compileMapExpression(map, ExpressionKind::Number, "")->channelNames();
}

} // namespace

// Flags are only ever set, so findings add up over steps and channels. The order of the tests
// matters: the first rule that matches a step decides it. A stepIndex of 3 looks at steps 0 to 2,
// and missing cached strands end the walk as lost.
void visitChannel(const GraphDocument& doc, const std::vector<LookStep>& steps,
                  std::size_t stepIndex, const std::string& channel, FieldReads& reads) {
    for (std::size_t i = 0; i < stepIndex && i < steps.size(); ++i) {
        const LookStep& step = steps[i];
        const StepStrands around = strandsAround(doc, step);
        if (!around.in || !around.out) {
            reads.lost = true;
            reads.changed = true;
            return;
        }
        const bool pointChanged =
            around.in->pointChannel(channel) != around.out->pointChannel(channel);
        const bool strandChanged =
            around.in->strandChannel(channel) != around.out->strandChannel(channel);
        if (!pointChanged && !strandChanged)
            continue;
        if (step.kind == kindNumber(LookKind::Flyaway) ||
            step.kind == kindNumber(LookKind::Blend)) {
            reads.lost = true;
            reads.changed = true;
            continue;
        }
        if (pointChanged && step.kind == kindNumber(LookKind::Tie)) {
            reads.changed = true;
            reads.tieWrites = true;
            // A later Tie overwrites this, so it ends as the last Tie found to change the channel.
            reads.tieStep = static_cast<int64_t>(i);
            continue;
        }
        if (pointChanged && step.level >= 0) {
            reads.lost = true;
            reads.changed = true;
            reads.wetLevelWrites = true;
            continue;
        }
        // A rewrite by another kind that gets this far sets no flag.
        if (step.kind != kindNumber(LookKind::Interpolate))
            continue;
        if (strandChanged && !pointChanged) {
            const std::string influence =
                doc.graph.nodeOperatorConst(step.node).params().getString("influenceChannel", "");
            // The influence channel is told apart from other rewritten strand channels because the
            // run's Interpolate writes it itself.
            if (influence == channel) {
                reads.readsInfluence = true;
                reads.channel = channel;
            } else {
                reads.strandChannelRewritten = true;
            }
        }
        if (pointChanged)
            reads.pointChannelRewritten = true;
    }
}

FieldReads fieldReads(const GraphDocument& doc, const std::vector<LookStep>& steps,
                      std::size_t stepIndex, const MapRef* map, bool readsStrands) {
    FieldReads reads;
    if (!map)
        return reads;
    // The summary keeps this pointer, so the map must outlive it.
    reads.source = map;
    reads.readsStrands = readsStrands;
    for (const std::string& channel : channelsRead(*map))
        visitChannel(doc, steps, stepIndex, channel, reads);
    return reads;
}

// Compares per-strand values only; changes to a point channel of the same name go unnoticed. An
// empty name counts as kept, and missing cached strands as not kept.
bool channelKept(const GraphDocument& doc, const std::vector<LookStep>& steps,
                 std::size_t stepIndex, const std::string& channel, bool interpolateForbidden) {
    if (channel.empty())
        return true;
    for (std::size_t i = 0; i < stepIndex && i < steps.size(); ++i) {
        const LookStep& step = steps[i];
        const StepStrands around = strandsAround(doc, step);
        if (!around.in || !around.out)
            return false;
        if (around.in->strandChannel(channel) == around.out->strandChannel(channel))
            continue;
        const bool rewriteKept =
            step.kind == kindNumber(LookKind::Clump) ||
            (step.kind == kindNumber(LookKind::Interpolate) && !interpolateForbidden);
        if (!rewriteKept)
            return false;
    }
    return true;
}

} // namespace velloran::gpu
