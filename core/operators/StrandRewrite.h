#pragma once

#include "graph/PortValue.h"
#include "graph/StrandChanges.h"

#include <memory>
#include <optional>

namespace velloran {

class StrandSet;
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

} // namespace velloran
