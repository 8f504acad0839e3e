#pragma once

#include "graph/PortValue.h"
#include "operators/StrandRewrite.h"

#include <memory>
#include <optional>

namespace velloran {

class StrandSet;
struct IncrementalInput;
struct StrandChanges;

// What a run writes of the points, so that its output copies no more than it keeps.
enum class PointWrites {
    // Some: a full run starts from the input's points, a rewrite from the previous output's.
    some,
    // Every point in a full run, which starts from stale points.
    everyInFull,
    // That, and every point of each strand a rewrite redoes: a copied previous output leaves
    // those strands out.
    everyOfEachStrand,
    // Some in a full run, which starts from the input's points; a rewrite through
    // reshapeStrands copies each strand it redoes whole from the input first, so a copied
    // previous output leaves those strands out.
    reshaped,
};

// How a run that may redo only the changed strands of its first input, in place, begins. Refer
// to its rewrite rather than copy it: another holder of the previous output stops the take-over
// (mayTakeOver).
struct RewriteStart {
    enum class Step {
        full,      // no record: every strand is written
        rewrite,   // `rewrite` lists the strands to redo on the previous output
        handedOn,  // nothing changed: the output and its record are the previous ones
        declined,  // the node cannot redo only the listed strands
        unmatched, // the record gives no rewrite (strandRewrite)
    };

    Step step = Step::full;
    // Set for Step::rewrite and Step::handedOn.
    std::optional<StrandRewrite> rewrite;
    const IncrementalInput* record = nullptr;

    // The run ends here and returns result(): true when the previous output was handed on,
    // false to have the graph evaluate in full.
    bool ends() const { return step != Step::full && step != Step::rewrite; }
    bool result() const { return step == Step::handedOn; }

    // A writable set like `input`, its points private as `writes` asks: a rewrite's come from
    // the previous output (takeOrCopyPoints). For Step::full and Step::rewrite only.
    std::shared_ptr<StrandSet> writableOutput(const StrandSet& input, PointWrites writes) const;
};

// The start of a run of a node whose runs without and with a record are one routine: without a
// record Step::full; with one, strandRewrite(*record, input), Step::unmatched when that gives
// nothing, Step::declined when the node is not `rewritable` (strand-local fields, unchanged
// other inputs), Step::handedOn with the previous output and input 0's record in output and
// outputChanges when no strand changed, else Step::rewrite. Nothing is written but for
// Step::handedOn.
RewriteStart beginIncrementalRewrite(const IncrementalInput* record, const StrandSet& input,
                                     bool rewritable, PortValue& output,
                                     StrandChanges* outputChanges);

} // namespace velloran
