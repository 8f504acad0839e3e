/*
 * Gives deformed strands back the lengths of a reference, or in even mode respaces their own
 * points. run copies the input and passes strands to restoreStrand: all of them in a full run,
 * only the listed ones when it gets a record. A partial run takes its points from the previous
 * output and resets each listed strand to the input before restoring it. run returns false only
 * when it has a record and cannot use it.
 */
#include "operators/RestoreLengthOp.h"

#include "graph/GraphError.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"
#include "guides/GuideSet.h"
#include "operators/copyStrandPoints.h"
#include "operators/deform/ReferenceCurves.h"
#include "operators/deform/restoreStrand.h"
#include "operators/matchingStrands.h"
#include "operators/requireStrands.h"
#include "operators/writableCopy.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <optional>

namespace velloran {

namespace {

// Throws on unknown text, so run fails on a bad mode before looking at any strand.
RestoreMode restoreModeNamed(const std::string& mode) {
    if (mode == "segments")
        return RestoreMode::segments;
    if (mode == "scale")
        return RestoreMode::scale;
    if (mode == "even")
        return RestoreMode::even;
    throw GraphError("RestoreLength: mode must be segments, scale or even");
}

// An absent second input, or one that holds neither strands nor guides, gives empty curves, which
// run treats as having no reference.
ReferenceCurves referenceCurves(const std::vector<PortValue>& inputs, const StrandSet& input) {
    if (inputs.size() < 2)
        return {};
    // A strand reference has to be matched to the input's strands, so both sets go in; guides are
    // taken without the input.
    if (const auto strands = sharedInput<StrandSet>(inputs[1]))
        return ReferenceCurves(*strands, input);
    if (const auto guides = sharedInput<GuideSet>(inputs[1]))
        return ReferenceCurves(*guides);
    return {};
}

// The sorted union of both lists; empty when an index lies past the strand count.
std::vector<uint32_t> unionOf(const StrandChanges& a, const StrandChanges& b, uint64_t count,
                              bool& valid) {
    std::vector<uint32_t> all = a.strands;
    all.insert(all.end(), b.strands.begin(), b.strands.end());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    // Sorting puts the largest index last, so one comparison covers the list. Lists {5, 2} and {2,
    // 7} merge to {2, 5, 7}, which is valid for 8 strands but not for 7. The caller must check
    // valid, as the list is returned either way.
    valid = all.empty() || all.back() < count;
    return all;
}

// The strands to redo when the reference changed too: both lists, when the reference is a
// strand set read by index (the input's ids, in order), so that a strand reads its own
// reference strand alone.
std::optional<std::vector<uint32_t>> changedWithReference(const std::vector<PortValue>& inputs,
                                                          const StrandSet& input,
                                                          const ReferenceCurves& reference,
                                                          const StrandChanges& changes,
                                                          const StrandChanges& referenceChanges) {
    // Indexing input 1 is fine only because run calls this with a reference that is not empty,
    // which takes at least two inputs.
    const auto strands = sharedInput<StrandSet>(inputs[1]);
    // Without matching by index there is no telling from the reference's list which input strands
    // read a changed one.
    if (!strands || !reference.byIndex())
        return std::nullopt;
    bool valid = false;
    std::vector<uint32_t> list = unionOf(changes, referenceChanges, input.strandCount(), valid);
    if (!valid)
        return std::nullopt;
    return list;
}

} // namespace

std::string RestoreLengthOp::typeName() const { return "RestoreLength"; }

std::vector<Port> RestoreLengthOp::inputs() const {
    return {Port{"strands", PortType::Curves}, Port{"reference", PortType::Curves, true}};
}

Port RestoreLengthOp::output() const { return Port{"out", PortType::Curves}; }

bool RestoreLengthOp::run(EvalContext&, const std::vector<PortValue>& inputs,
                          const IncrementalInput* record, PortValue& output,
                          StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "RestoreLength");
    const RestoreMode mode = restoreModeNamed(params().getString("mode", ""));
    const bool even = mode == RestoreMode::even;
    if (input->strandCount() == 0) {
        if (record)
            return false;
        output = strandsValue(input);
        return true;
    }

    std::shared_ptr<const StrandChanges> changes;
    std::shared_ptr<const StrandSet> previous;
    std::shared_ptr<const StrandChanges> referenceChanges;
    if (record) {
        changes = incrementalChanges(*record, 0);
        // Without a record of changes for input 0 the previous output is of no use, so it is left
        // null and the test below refuses the run.
        previous = changes ? matchingStrands(record->previous, *input) : nullptr;
        referenceChanges = incrementalChanges(*record, 1);
        // Even mode reads no reference, so it can go on without a record for input 1; the other
        // modes cannot.
        if (!previous || (!even && !referenceChanges))
            return false;
        // The previous output holds only if neither input changed. An unchanged strand still needs
        // redoing when its reference moved.
        if (changes->strands.empty() && (even || referenceChanges->strands.empty())) {
            output = strandsValue(previous);
            *outputChanges = *changes;
            return true;
        }
    }

    const ReferenceCurves reference = even ? ReferenceCurves() : referenceCurves(inputs, *input);
    // With nothing to measure against, a full run passes its input through. A partial run
    // declines, because the previous output may have been made with a reference.
    if (!even && reference.empty()) {
        if (record)
            return false;
        output = strandsValue(input);
        return true;
    }
    const RestoreSettings restore{.mode = mode, .reference = reference, .input = *input};
    auto out = std::make_shared<StrandSet>(*input);
    StrandSet& restored = *out;
    if (!record) {
        parallelFor(
            0, input->strandCount(), [&](std::size_t s) { restoreStrand(restore, restored, s); },
            256);
        output = strandsValue(std::move(out));
        return true;
    }

    // Input 0's record is handed on when it alone says what changed, else the union.
    std::vector<uint32_t> redo;
    StrandChanges written = *changes;
    // An unchanged reference leaves input 0's list as the whole story. Its last index is checked
    // because the strands are reached by these numbers.
    if (even || referenceChanges->strands.empty()) {
        const auto listed = sortedUniqueChanges(changes);
        if (!listed->strands.empty() && listed->strands.back() >= input->strandCount())
            return false;
        redo = listed->strands;
    } else {
        auto both = changedWithReference(inputs, *input, reference, *changes, *referenceChanges);
        if (!both)
            return false;
        redo = std::move(*both);
        // Strands redone for the reference's sake changed as well, so whoever reads this output
        // must be told of the union. If input 0 lists 4 and the reference lists 9, both are
        // reported.
        written = StrandChanges(redo);
    }
    // Strands outside the redo list take their restored points from the previous output, while the
    // rest of the set comes from the input copy.
    takeOrCopyPoints(restored, previous, *record);
    parallelFor(
        0, redo.size(),
        [&](std::size_t k) {
            // The order matters: restoreStrand would otherwise start from points already restored
            // in the last run, not from the newly deformed ones.
            copyStrandPoints(restored, *input, redo[k]);
            restoreStrand(restore, restored, redo[k]);
        },
        128);
    *outputChanges = std::move(written);
    output = strandsValue(std::move(out));
    return true;
}

std::vector<ParamSpec> RestoreLengthOp::paramSpecs() const {
    // These choices must stay in step with the names restoreModeNamed accepts, since it throws on
    // any other.
    return {detail::withChoices(
        ParamSpec("mode", std::string("segments"),
                  "segments: each segment's length from the reference, along the deformed "
                  "directions; scale: the whole strand scaled about its root to the reference's "
                  "length; even: the strand's own points respaced evenly (no reference needed)"),
        {"segments", "scale", "even"})};
}

std::vector<std::string> RestoreLengthOp::graphInputsRead() const { return {"scalp"}; }

std::string RestoreLengthOp::role() const { return "shape"; }

void registerRestoreLengthOperator(OperatorRegistry& registry) {
    registry.add("RestoreLength",
                 OperatorInfo{"shape",
                              "Gives strands their length back after deformers.",
                              "preserve length stretch",
                              {}},
                 [] { return std::make_unique<RestoreLengthOp>(); });
}

} // namespace velloran
