/*
 * Joins two strand sets into one, a's strands first, so that strand i of b lands at index
 * a.strandCount() + i. evaluate builds the result afresh through join. evaluateIncremental instead
 * tries to bring the previous output up to date, first by values alone, then by rebuilding listed
 * strands in mergeListed; both rely on the previous output having that same layout, and false
 * means this route gave no result. A seam blend rules the incremental route out, since a blended
 * strand's shape also depends on strands of the other side.
 */
#include "operators/MergeOp.h"

#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"
#include "operators/blendSeam.h"
#include "operators/carryLookChannels.h"
#include "operators/mergeInstances.h"
#include "operators/mergeUpdates.h"
#include "operators/remapCollidingIds.h"
#include "operators/requireStrands.h"
#include "operators/separateGroupIds.h"
#include "operators/writableCopy.h"
#include "strands/StrandSet.h"
#include "strands/writeSubsetBack.h"

#include <algorithm>
#include <numeric>

namespace velloran {

namespace {

struct MergeParams {
    float blend;
    float match;

    // A zero distance or a zero strength leaves nothing to bend, so either one switches the seam
    // pass off and leaves the incremental route open.
    bool blendsSeam() const { return blend > 0.0f && match > 0.0f; }
};

// match falls back to 0 here although its spec defaults to 1, so a bare parameter set does not
// blend.
MergeParams mergeParams(const ParamSet& params) {
    return {static_cast<float>(params.getNumber("blend", 0.0)),
            static_cast<float>(params.getNumber("match", 0.0))};
}

// b's layers that are not the very objects a already carries follow a's.
template <class Layer>
void appendNewLayers(std::vector<std::shared_ptr<const Layer>>& ours,
                     const std::vector<std::shared_ptr<const Layer>>& theirs) {
    // Compares pointers, not contents: a layer both inputs share appears once, while two equal but
    // separate layers both stay. The search covers ours as it grows, so a layer listed twice in
    // theirs is added once.
    for (const auto& layer : theirs)
        if (std::find(ours.begin(), ours.end(), layer) == ours.end())
            ours.push_back(layer);
}

std::shared_ptr<const StrandSet> join(const StrandSet& a, const StrandSet& b, MergeParams p) {
    auto joined = std::make_shared<StrandSet>(a);
    // The inputs are shared and const, so ids and group ids are changed in a copy of b, and before
    // the append, which then takes over the changed ones.
    StrandSet bCopy(b);
    const IdRemap remap = remapCollidingIds(a, bCopy);
    separateGroupIds(a, bCopy);
    joined->append(bCopy);
    // Bent in the joined set, whose points the join already made private: no further copy.
    if (p.blendsSeam() && a.strandCount() > 0) {
        // Each side is bent towards the other's input shape, taken from a and b themselves. The
        // last argument is where the bent side starts in the joined set: 0 for a, a.strandCount()
        // for b.
        blendSeam(a, b, p.blend, p.match, *joined, 0);
        blendSeam(b, a, p.blend, p.match, *joined, a.strandCount());
    }
    carryLookChannels(a, bCopy, *joined);
    // b.instances comes from the untouched input, so the remap goes along to account for the ids
    // renamed in bCopy.
    joined->instances = mergeInstances(a.instances, b.instances, remap);
    appendNewLayers(joined->cards, b.cards);
    appendNewLayers(joined->feathers, b.feathers);
    return joined;
}

// Whether input i's record says nothing changed, or only values.
bool inputUnchangedOrValuesOnly(const IncrementalInput& record, std::size_t i) {
    // An input the record holds no changes for counts as unknown, not as unchanged.
    if (i >= record.inputChanges.size() || !record.inputChanges[i])
        return false;
    const StrandChanges& changes = *record.inputChanges[i];
    return changes.nothingChanged() || changes.attributesOnly;
}

std::vector<uint32_t> allStrands(uint64_t count) {
    std::vector<uint32_t> strands(count);
    std::iota(strands.begin(), strands.end(), 0u);
    return strands;
}

// subset takes 64-bit indices, while change lists hold 32-bit ones.
std::vector<uint64_t> widened(const std::vector<uint32_t>& indices) {
    return {indices.begin(), indices.end()};
}

// Rebuilds the listed strands of each side as the full join would and writes them into a copy
// of the previous output; false when it cannot vouch for the result.
bool mergeListed(const StrandSet& a, const StrandSet& b,
                 const std::shared_ptr<const StrandSet>& previous, const IncrementalInput& record,
                 PortValue& output, StrandChanges& outputChanges) {
    // A null list means the side's changed strands are not known one by one. Sorting matters
    // below, where back() is taken as the largest index.
    std::shared_ptr<const StrandChanges> aChanges =
        sortedUniqueChanges(incrementalChanges(record, 0));
    std::shared_ptr<const StrandChanges> bChanges =
        sortedUniqueChanges(incrementalChanges(record, 1));
    std::vector<uint32_t> m;
    std::vector<uint32_t> o;
    bool assumed = false;
    if (!aChanges) {
        // With no list for a, all of a is redone, provided b has a list and a's layout is found at
        // the start of the previous output. Without either list there is nothing to go by.
        if (!bChanges || !layoutMatches(a, *previous, 0, 0, true))
            return false;
        m = allStrands(a.strandCount());
        o = bChanges->strands;
        assumed = true;
    } else if (!bChanges) {
        if (!layoutMatches(b, *previous, a.strandCount(), a.pointCount(), false))
            return false;
        m = aChanges->strands;
        o = allStrands(b.strandCount());
        assumed = true;
    } else {
        m = aChanges->strands;
        o = bChanges->strands;
    }
    // Redoing a whole side pays only while the work stays within half the output. With 1000
    // strands in the output, 400 assumed and 50 listed go on (900), 400 and 150 do not (1100).
    if (assumed && 2 * (m.size() + o.size()) > previous->strandCount())
        return false;
    if ((!m.empty() && m.back() >= a.strandCount()) || (!o.empty() && o.back() >= b.strandCount()))
        return false;
    if (m.empty() && o.empty()) {
        output = strandsValue(previous);
        outputChanges = StrandChanges(std::vector<uint32_t>{});
        return true;
    }
    // b's group ids are moved above a's, so a change in a's groups could shift strands of b that
    // are not listed. The update goes on only while the previous group ids still hold.
    if (!groupIdsKept(a, b, *previous, &m))
        return false;
    const StrandSet aPart = a.subset(widened(m));
    StrandSet bPart = b.subset(widened(o));
    // Separated from the whole of a, not from aPart, which may lack a's highest group id and would
    // then give another shift than the full join.
    separateGroupIds(a, bPart);
    StrandSet rebuilt(aPart);
    rebuilt.append(bPart);
    carryLookChannels(aPart, bPart, rebuilt);
    // A channel gained or lost concerns the unlisted strands too, so differing names end the
    // partial update.
    if (rebuilt.strandChannelNames() != previous->strandChannelNames() ||
        rebuilt.pointChannelNames() != previous->pointChannelNames())
        return false;
    // Strand k of rebuilt belongs at changed[k] of the output, so this must follow the order of
    // the append above. With 100 strands in a, m = {3} and o = {0, 7} give {3, 100, 107}.
    std::vector<uint32_t> changed = std::move(m);
    changed.reserve(changed.size() + o.size());
    for (const uint32_t i : o)
        changed.push_back(static_cast<uint32_t>(a.strandCount() + i));
    std::shared_ptr<StrandSet> updated = writableCopy(previous, record);
    writeSubsetBack(*updated, rebuilt, changed);
    output = strandsValue(std::move(updated));
    outputChanges = StrandChanges(std::move(changed));
    return true;
}

} // namespace

std::string MergeOp::typeName() const { return "Merge"; }

std::vector<Port> MergeOp::inputs() const {
    return {Port{"a", PortType::Strands}, Port{"b", PortType::Strands, true}};
}

PortValue MergeOp::evaluate(EvalContext&, const std::vector<PortValue>& inputs) {
    const std::shared_ptr<const StrandSet> a = requireStrands(inputs, 0, "Merge");
    const std::shared_ptr<const StrandSet> b =
        inputs.size() > 1 ? sharedInput<StrandSet>(inputs[1]) : nullptr;
    if (!b || b->strandCount() == 0)
        return strandsValue(a);
    return strandsValue(join(*a, *b, mergeParams(params())));
}

bool MergeOp::evaluateIncremental(EvalContext&, const std::vector<PortValue>& inputs,
                                  IncrementalInput& record, PortValue& output,
                                  StrandChanges& outputChanges) {
    const std::shared_ptr<const StrandSet> a = requireStrands(inputs, 0, "Merge");
    const std::shared_ptr<const StrandSet> b =
        inputs.size() > 1 ? sharedInput<StrandSet>(inputs[1]) : nullptr;
    if (!b || b->strandCount() == 0 || a->strandCount() == 0 || mergeParams(params()).blendsSeam())
        return false;
    const std::shared_ptr<const StrandSet> previous = sharedInput<StrandSet>(record.previous);
    // Listed indices can only point at the right output strands if the previous output has as many
    // strands and points as both inputs have together now.
    if (!previous || previous->strandCount() != a->strandCount() + b->strandCount() ||
        previous->pointCount() != a->pointCount() + b->pointCount())
        return false;
    const bool aChanged = !inputUnchanged(record, 0);
    const bool bChanged = !inputUnchanged(record, 1);
    // Needs at least one real change. When mergeValuesOnly gives null, control falls through to
    // the strand lists.
    if (inputUnchangedOrValuesOnly(record, 0) && inputUnchangedOrValuesOnly(record, 1) &&
        (aChanged || bChanged))
        if (std::shared_ptr<const StrandSet> updated =
                mergeValuesOnly(*a, *b, *previous, aChanged, bChanged)) {
            output = strandsValue(std::move(updated));
            outputChanges = StrandChanges();
            return true;
        }
    return mergeListed(*a, *b, previous, record, output, outputChanges);
}

std::vector<ParamSpec> MergeOp::paramSpecs() const {
    using detail::withUnit;
    return {
        withUnit(ParamSpec("blend", 0.0,
                           "Where a and b meet, strands this close to the other side take on its "
                           "shape, meeting halfway at the seam (0: no blending; nothing on b: a "
                           "passes through)")
                     .softRange(0.0, 2.0),
                 "length"),
        withUnit(
            ParamSpec("match", 1.0, "How far the shapes meet at the seam, 0-1").range(0.0, 1.0),
            "fraction"),
    };
}

bool MergeOp::inputRequired(std::size_t) const { return true; }

std::string MergeOp::role() const { return "utility"; }

void registerMergeOperator(OperatorRegistry& registry) {
    registry.add("Merge",
                 OperatorInfo{"utility", "Combines two sets of strands.", "combine join", {}},
                 [] { return std::make_unique<MergeOp>(); });
}

} // namespace velloran
