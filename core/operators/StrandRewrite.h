#pragma once

#include "graph/PortValue.h"
#include "graph/StrandChanges.h"
#include "operators/copyStrandPoints.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace velloran {

struct IncrementalInput;

// Where an incremental run that redoes the changed strands of its first input in place starts
// from.
struct StrandRewrite {
    // The first input's change record, handed on as the output's.
    std::shared_ptr<const StrandChanges> changes;
    // The same strands once each, ascending: what the run walks.
    std::shared_ptr<const StrandChanges> strands;
    // The previous output, with the input's strand and point counts.
    std::shared_ptr<const StrandSet> previous;

    // Nothing changed: the previous output itself is the result.
    bool nothingChanged() const { return strands->strands.empty(); }
    // The output and its change record when nothing changed.
    void handOnPrevious(PortValue& output, StrandChanges& outputChanges) const;
};

// The start of a rewrite, or nothing (evaluate in full) when the first input has no list
// record, the list names a strand past the input's end, or the previous output does not match
// the input (matchingStrands).
std::optional<StrandRewrite> strandRewrite(const IncrementalInput& record, const StrandSet& input);

// Runs write(i) on every strand for a full run, or on each changed strand of a rewrite, and
// hands on the input's change record (outputChanges may be null for a full run).
template <class Write>
void rewriteStrands(const std::optional<StrandRewrite>& rewrite, const StrandSet& input,
                    StrandChanges* outputChanges, const Write& write) {
    if (!rewrite) {
        parallelFor(0, input.strandCount(), write, 256);
        return;
    }
    const std::vector<uint32_t>& changed = rewrite->strands->strands;
    parallelFor(
        0, changed.size(), [&](std::size_t k) { write(std::size_t{changed[k]}); }, 128);
    *outputChanges = *rewrite->changes;
}

// rewriteStrands of reshape(i), for a writer that changes a strand of `out` in place: for a
// rewrite, once the strand's input points are back in `out`.
template <class Reshape>
void reshapeStrands(const std::optional<StrandRewrite>& rewrite, StrandSet& out,
                    const StrandSet& input, StrandChanges* outputChanges, const Reshape& reshape) {
    if (!rewrite) {
        rewriteStrands(rewrite, input, outputChanges, reshape);
        return;
    }
    rewriteStrands(rewrite, input, outputChanges, [&](std::size_t i) {
        copyStrandPoints(out, input, i);
        reshape(i);
    });
}

} // namespace velloran
