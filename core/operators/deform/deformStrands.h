#pragma once

#include "graph/PortValue.h"
#include "graph/StrandChanges.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace velloran {

class StrandSet;
struct IncrementalInput;

// Reshapes strand `strand` of the set in place; reads only what it captured and that strand.
using StrandDeformation = std::function<void(StrandSet& strands, uint64_t strand)>;

// The evaluation of a node that reshapes each strand on its own. With nothing to do (skip, or
// no strands) the output is the input object, or, with a record, false. With a record (and
// outputChanges) only input 0's listed strands are redone, each once, from the previous
// output's points (taken over when handed over unshared), and the output's record is a copy of
// input 0's; false when there is no list, the previous output does not match the input's
// counts or the node is not strandLocal. Full runs make the points private before `deform`
// runs on every strand.
bool deformStrands(const std::shared_ptr<const StrandSet>& input, bool skip, bool strandLocal,
                   const IncrementalInput* record, PortValue& output, StrandChanges* outputChanges,
                   const StrandDeformation& deform);

} // namespace velloran
