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

// True exactly when incrementalChanges(record, i) gives a record whose list is empty.
bool inputUnchanged(const IncrementalInput& record, std::size_t i);

// A list record whose indices are strictly ascending: the record itself when they already are,
// else a new record listing each index once, ascending, with the same attributesOnly. Null and
// every-strand records come back as they are. Incremental paths walk this list, so that no two
// of their parallel tasks rewrite one strand.
std::shared_ptr<const StrandChanges>
sortedUniqueChanges(std::shared_ptr<const StrandChanges> changes);

} // namespace velloran
