#pragma once

#include "graph/PortValue.h"
#include "graph/StrandChanges.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace velloran {

// What an incremental operator receives besides its inputs.
struct IncrementalInput {
    // The node's previous output (nodes with one output).
    PortValue previous;
    // One per input port, in port order: what changed since the previous result (null unknown).
    std::vector<std::shared_ptr<const StrandChanges>> inputChanges;
    // The previous outputs were handed over: an operator may change them in place when nothing
    // else shares them.
    bool ownsPrevious = false;
    // The node's previous outputs (nodes with several outputs).
    std::vector<PortValue> previousOutputs;
};

// Input i's change record when it exists, is not null and is a list; else null.
std::shared_ptr<const StrandChanges> incrementalChanges(const IncrementalInput& record,
                                                        std::size_t i);

} // namespace velloran
