/*
 * Decides whether a GPU run over a LookChain can give the CPU's result, and prepares the strands
 * and guides it begins from. Strands and guides are taken from outputs already cached in the
 * graph, so a node without them leads to a refusal, not to an evaluation. resolveStartStrands
 * carries the start past a Merge by way of mergeStartStrands, checkMappedReads needs values read
 * for the same chain, and planMergeBranch walks, cuts and plans a second chain for a Merge's input
 * b. Results are handed out once the checks have passed. The state shared between calls is a
 * mutex-guarded memo of the last merged start.
 */
#include "gpu/chainChecks.h"

#include "gpu/LookBranch.h"
#include "gpu/LookKind.h"
#include "gpu/OpTable.h"
#include "gpu/chainWalk.h"
#include "gpu/detail/nodeTypeName.h"
#include "gpu/dragQueries.h"
#include "gpu/mappedSlots.h"
#include "gpu/planChainNodes.h"
#include "gpu/plannerQueries.h"
#include "graph/Affect.h"
#include "graph/GraphDocument.h"
#include "guides/applySculptEdits.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <mutex>

namespace velloran::gpu {
namespace {

// Grain for the point copy in mergeStartStrands. An item is a single vector assignment, so small
// chunks would spend more on scheduling than on copying.
constexpr std::size_t pointCopyGrain = 65536;

// Tests the param before the value, so the reason names the first obstacle: a param the GPU does
// not read, then a connected input, then a node without effect, then a value of the wrong kind.
bool checkDragValue(const GraphDocument& doc, uint32_t node, const std::string& param,
                    const DragValue& value, std::string& reason) {
    const Operator& op = doc.graph.nodeOperatorConst(node);
    const std::string type = op.typeName();
    const std::string label = doc.nodeName(node) + "." + param;
    if (!gpuReadsParam(type, param)) {
        reason = label + " is the CPU's";
        return false;
    }
    if (doc.graph.hasInput(node, param)) {
        reason = label + " is set by a Value input (the CPU's)";
        return false;
    }
    // classifyNode passes over a node whose own affect is none, so the chain would hold no step to
    // carry the dragged affect. An affect that comes from an input is exempt in both places.
    if (param == "affect" && op.params().has("affect") && affectLevel(op) == AffectLevel::none &&
        !affectIsInput(doc, node)) {
        reason = doc.nodeName(node) + " works nowhere at its own affect (the CPU's)";
        return false;
    }
    // Ramp is tested before vector, and whatever is neither must hold a double. Nothing is
    // converted: a number dragged onto a vector param is refused.
    const bool ramp = isRampParam(type, param);
    const bool vector = isVectorParam(type, param);
    const bool matches = ramp     ? std::holds_alternative<Ramp>(value)
                         : vector ? std::holds_alternative<Vec3f>(value)
                                  : std::holds_alternative<double>(value);
    if (!matches) {
        reason = label + (ramp ? " takes a ramp" : vector ? " takes a vector" : " takes a number");
        return false;
    }
    return true;
}

// Shared offsets answer at once, so that a second plan on the same strands compares nothing.
bool sameLayout(const StrandSet& a, const StrandSet& b) {
    // Equal counts do not prove an equal layout: strands of 3 and 5 points and strands of 4 and 4
    // both total 8, yet their offsets are 0, 3, 8 and 0, 4, 8. The counts are just the cheap first
    // test.
    if (a.strandCount() != b.strandCount() || a.pointCount() != b.pointCount())
        return false;
    return &a.offsets.get() == &b.offsets.get() || a.offsets.get() == b.offsets.get();
}

// A pass-over keeps the strands of its effective input.
bool keepsStrands(const GraphDocument& doc, uint32_t node) {
    const uint32_t source = strandsSource(doc, node);
    if (source == 0)
        return false;
    const auto own = cachedStrands(doc, node);
    const auto input = cachedStrands(doc, source);
    if (!own || !input)
        return false;
    // The same cached object settles it for a node of whatever type, before the type is looked at.
    if (own == input)
        return true;
    // A pass-through type may publish a new StrandSet, as long as it shares the input's point
    // array. Points are compared by address, so an equal copy fails; offsets are compared by
    // content.
    return isPassThroughType(detail::nodeTypeName(doc, node)) &&
           &own->points.get() == &input->points.get() && own->offsets.get() == input->offsets.get();
}

// A single entry keyed by the identity of both inputs. Holding the keys as shared pointers keeps
// those sets alive, so a freed address cannot be reused by other strands and match by accident.
// The price is that the last sets stay in memory until another merge replaces them.
struct MergeMemo {
    std::mutex mutex;
    std::shared_ptr<const StrandSet> start;
    std::shared_ptr<const StrandSet> merged;
    std::shared_ptr<const StrandSet> result;
};

// One memo for the whole process, built on first use. Callers working on different strands replace
// each other's entry.
MergeMemo& mergeMemo() {
    static MergeMemo memo;
    return memo;
}

// True when start can stand in for the first strands of merged: as many strands as input a, the
// same offsets and the same ids. Offsets 0, 4, 9 fit a merged 0, 4, 9, 12. Points are left out,
// since they are what may differ. The counts are compared first because std::equal, given three
// iterators, does not check where the second range ends.
bool startsMerged(const StrandSet& start, const StrandSet& a, const StrandSet& merged) {
    if (start.strandCount() != a.strandCount() || merged.strandCount() < start.strandCount() ||
        merged.pointCount() < start.pointCount())
        return false;
    const auto& offsets = start.offsets.get();
    const auto& mergedOffsets = merged.offsets.get();
    if (!std::equal(offsets.begin(), offsets.end(), mergedOffsets.begin()))
        return false;
    const auto& ids = start.ids.get();
    return std::equal(ids.begin(), ids.end(), merged.ids.get().begin());
}

// What the steps before the current one have done. A flag stays set once raised, however many
// steps follow.
struct SlotFlags {
    bool interpolate = false;
    bool width = false;
    bool flyawayOrBlend = false;
};

// Judges one slot against the steps before it. The order of the cases matters: coilByWidth is
// settled first and skips the other rules, and a program slot is accepted before the tests on what
// the points have become.
bool checkSlot(const GraphDocument& doc, const LookStep& step, bool first, const SlotFlags& before,
               const MappedParam& slot, const std::string& label, std::string& reason) {
    if (slot.coilByWidth) {
        // The refusal needs both an earlier Width and a coherence of "clump"; one alone passes.
        if (before.width &&
            doc.graph.nodeOperatorConst(step.node).params().getString("coherence", "") == "clump") {
            reason = label + " coils each clump by widths a Width before it makes (the CPU's)";
            return false;
        }
        return true;
    }
    // One of stable, readsBlend or program is enough to lift this refusal. It cannot strike the
    // first step, whose flags are still unset.
    if (before.flyawayOrBlend && !slot.stable && !slot.readsBlend && !slot.program) {
        reason = label + " reads what a Flyaway or Blend before it writes (the CPU's)";
        return false;
    }
    if (slot.program)
        return true;
    // At the first step the points are still those of the start strands, so a slot may read them.
    // From the second step on they have been moved by the run.
    if (!first) {
        if (slot.readsStrands) {
            reason = label + " reads the points, which the run moves before it";
            return false;
        }
        if (before.interpolate && !slot.stable && !slot.readsBlend) {
            reason = label + " reads what Interpolate makes (the CPU's while Interpolate runs)";
            return false;
        }
        return true;
    }
    return true;
}

} // namespace

// Stops at the first value that fails, so reason describes one problem even when there are
// several. An empty set of values passes.
bool checkDragValues(const GraphDocument& doc, const DragValues& values, std::string& reason) {
    for (const auto& [name, params] : values) {
        auto found = doc.nodeIds.find(name);
        if (found == doc.nodeIds.end()) {
            reason = "no node '" + name + "'";
            return false;
        }
        for (const auto& [param, value] : params) {
            if (!checkDragValue(doc, found->second, param, value, reason))
                return false;
        }
    }
    return true;
}

// Works out the guides without evaluating the node: a skipped node gives its own cached guides,
// another gives its incoming guides with the edits applied at the dragged strength.
bool sculptOverride(const GraphDocument& doc, uint32_t node, const SculptEdits* edits,
                    double strength, std::shared_ptr<const GuideSet>& guides, std::string& reason) {
    const std::string name = doc.nodeName(node);
    if (detail::nodeTypeName(doc, node) != "Sculpt") {
        reason = name + " is no Sculpt node";
        return false;
    }
    if (fedByControl(doc, node, "strength")) {
        reason = name + ".strength is plugged (the CPU's)";
        return false;
    }
    // For a node that is not skipped, this serves as proof of evaluation and no more. The edits
    // below are applied to the incoming guides, not to these.
    const auto own = sharedInput<GuideSet>(doc.graph.cachedOutput(node));
    if (doc.graph.nodeConst(node).nodeSkipped(true)) {
        if (!own) {
            reason = name + " is not evaluated";
            return false;
        }
        guides = own;
        return true;
    }
    // The output index is kept along with the source, so guides from a second or later output are
    // read from that output.
    uint32_t source = 0;
    uint64_t output = 0;
    std::shared_ptr<const GuideSet> incoming;
    if (doc.graph.inputSource(node, 0, &source, &output))
        incoming = sharedInput<GuideSet>(doc.graph.cachedOutputAt(source, output));
    if (!incoming || !own) {
        reason = name + " is not evaluated";
        return false;
    }
    // With nothing on input 1 this stays null, and the edits are applied without a scalp.
    std::shared_ptr<const ScalpMesh> scalp;
    if (doc.graph.inputSource(node, 1, &source, &output))
        scalp = sharedInput<ScalpMesh>(doc.graph.cachedOutputAt(source, output));
    // Clamping comes before the test for zero, so a drag beyond the param's limits acts like the
    // limit itself. Without edits, or at strength zero, the incoming guides are shared rather than
    // copied.
    const float clamped = static_cast<float>(
        doc.graph.nodeOperatorConst(node).params().clampToLimits("strength", strength));
    guides = edits && clamped != 0.0f ? applySculptEdits(incoming, *edits, clamped, scalp.get())
                                      : incoming;
    return true;
}

std::shared_ptr<const StrandSet> mergeStartStrands(const GraphDocument& doc, uint32_t merge,
                                                   const std::shared_ptr<const StrandSet>& start,
                                                   std::string& reason) {
    const auto merged = cachedStrands(doc, merge);
    const auto a = cachedStrands(doc, inputNode(doc, merge, 0));
    // Also keeps null away from the memo, whose empty initial keys would otherwise match null
    // arguments.
    if (!merged || !a || !start) {
        reason = "not evaluated";
        return nullptr;
    }
    MergeMemo& memo = mergeMemo();
    {
        // The lock is dropped during the comparison and the copy, so other threads are not held up
        // by them. Two threads may then build the same result, and the later one stores an equal
        // set.
        std::lock_guard lock(memo.mutex);
        if (memo.start == start && memo.merged == merged)
            return memo.result;
    }
    if (!startsMerged(*start, *a, *merged)) {
        reason = "the strands the GPU starts from up a Merge's input a are not laid out as its "
                 "first";
        return nullptr;
    }
    auto result = std::make_shared<StrandSet>(*merged);
    std::vector<Vec3f>& points = result->detachPoints();
    const std::vector<Vec3f>& own = start->points.get();
    const std::vector<Vec3f>& rest = merged->points.get();
    // With 9 points in start and 12 in merged, points 0 to 8 come from start and 9 to 11 from
    // merged. Each element is written, so nothing rests on what detachPoints leaves in the array.
    parallelFor(
        0, points.size(), [&](std::size_t i) { points[i] = i < own.size() ? own[i] : rest[i]; },
        pointCopyGrain);
    std::lock_guard lock(memo.mutex);
    memo.start = start;
    memo.merged = merged;
    memo.result = result;
    return result;
}

// Compares the layouts last, because a Merge adds strands: a start of 2 strands that a Merge
// brings to 5 has to match an output of 5.
bool resolveStartStrands(const GraphDocument& doc, const LookChain& chain,
                         std::shared_ptr<const StrandSet>& start,
                         std::shared_ptr<const StrandSet>& output, std::string& reason) {
    auto from = cachedStrands(doc, chain.start);
    auto to = cachedStrands(doc, chain.output);
    if (!from || !to) {
        reason = "not evaluated";
        return false;
    }
    for (const LookStep& step : chain.steps) {
        if (step.kind != kindNumber(LookKind::Merge))
            continue;
        from = mergeStartStrands(doc, step.node, from, reason);
        if (!from)
            return false;
    }
    // Passed-over nodes get no step on the GPU, so one that altered its strands would have its
    // effect lost.
    for (uint32_t node : chain.passThrough) {
        if (!keepsStrands(doc, node)) {
            reason = "node '" + doc.nodeName(node) + "' changes the strands";
            return false;
        }
    }
    if (!sameLayout(*from, *to)) {
        reason = "the strands' layout changes after the base";
        return false;
    }
    start = std::move(from);
    output = std::move(to);
    return true;
}

bool checkMappedReads(const GraphDocument& doc, const LookChain& chain, const MappedValues& mapped,
                      std::string& reason) {
    // The fields are indexed by step below, so a count from another chain would read the wrong
    // entries or past the end.
    if (mapped.fields.size() != chain.steps.size()) {
        reason = "the mapped params were read for another chain";
        return false;
    }
    SlotFlags before;
    for (std::size_t i = 0; i < chain.steps.size(); ++i) {
        const LookStep& step = chain.steps[i];
        const std::array<std::string, 3> names = mappedSlotNames(doc, step);
        for (std::size_t s = 0; s < 3; ++s) {
            const MappedParam& slot = mapped.fields[i].slots[s];
            // Slots with mode 0 and slots tied to a step are left unchecked.
            if (slot.mode == 0 || slot.tieStep != -1)
                continue;
            const std::string label = doc.nodeName(step.node) + "." + names[s];
            if (!checkSlot(doc, step, i == 0, before, slot, label, reason))
                return false;
            const bool pointReader = step.kind == kindNumber(LookKind::Clump) ||
                                     step.kind == kindNumber(LookKind::Noise) ||
                                     step.kind == kindNumber(LookKind::Curl) ||
                                     step.kind == kindNumber(LookKind::Displace);
            // Testing the first step is enough: in later steps checkSlot already refuses a slot
            // with readsStrands, apart from the same program and coilByWidth cases exempted here.
            if (i == 0 && s < 2 && !slot.program && !slot.coilByWidth && slot.readsStrands &&
                slot.mode == 2 && pointReader) {
                reason = label + " reads each point after the ones before it moved (the CPU's)";
                return false;
            }
        }
        // Raised after the step's own slots are checked, so a step is not judged by its own
        // effect.
        before.interpolate |= step.kind == kindNumber(LookKind::Interpolate);
        before.width |= step.kind == kindNumber(LookKind::Width);
        before.flyawayOrBlend |=
            step.kind == kindNumber(LookKind::Flyaway) || step.kind == kindNumber(LookKind::Blend);
    }
    return true;
}

// True with a null branch means input b does not depend on the drag; true with a branch means it
// has to be run too.
bool planMergeBranch(const GraphDocument& doc, uint32_t merge, const DragValues& values,
                     std::shared_ptr<LookBranch>& branch, std::string& reason) {
    branch.reset();
    uint32_t inputB = 0;
    const std::set<uint32_t> dragged = nodeIdsOf(doc, values);
    if (!doc.graph.inputSource(merge, 1, &inputB) || !dependsOnAny(doc, inputB, dragged))
        return true;
    const std::string label = doc.nodeName(merge) + "'s input b";
    LookChain chain;
    if (!walkChain(doc, inputB, chain, reason)) {
        reason = label + ": " + reason;
        return false;
    }
    const int64_t first = firstDraggedStep(doc, chain, values);
    // Input b depends on a dragged node, yet no step of its chain accounts for it, so running
    // those steps would not show the change.
    if (first < 0) {
        reason = label + " is made from the dragged node through nodes the GPU does not run (" +
                 doc.nodeName(chain.start) + ")";
        return false;
    }
    auto planned = std::make_shared<LookBranch>();
    planned->chain = cutChain(doc, chain, static_cast<std::size_t>(first));
    // A dragged node may feed both a step and the strands above the cut. The cached start would
    // then still hold the result from before the drag.
    if (dependsOnAny(doc, planned->chain.start, dragged)) {
        reason = label + ": the strands its run starts from (" +
                 doc.nodeName(planned->chain.start) + ") are made from a dragged node (the CPU's)";
        return false;
    }
    if (!planChainNodes(doc, planned->chain, values, planned->nodes, reason))
        return false;
    branch = std::move(planned);
    return true;
}

} // namespace velloran::gpu
