#pragma once

#include "gpu/DragValues.h"
#include "gpu/LookChain.h"
#include "gpu/MappedValues.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velloran {
struct GraphDocument;
struct GuideSet;
class SculptEdits;
class StrandSet;
} // namespace velloran

namespace velloran::gpu {

struct LookBranch;

// The checks between the chain walk and the lowering that make a GPU run give what the CPU
// gives. Each refuses with a reason and false; none throws for what it refuses.

// Every dragged node is known and every dragged value is one the GPU reads, of its kind.
bool checkDragValues(const GraphDocument& doc, const DragValues& values, std::string& reason);

// The Sculpt node's guides at the dragged strength.
bool sculptOverride(const GraphDocument& doc, uint32_t node, const SculptEdits* edits,
                    double strength, std::shared_ptr<const GuideSet>& guides, std::string& reason);

// The strands the run starts from (past the chain's Merge) and the output strands it
// overwrites.
bool resolveStartStrands(const GraphDocument& doc, const LookChain& chain,
                         std::shared_ptr<const StrandSet>& start,
                         std::shared_ptr<const StrandSet>& output, std::string& reason);

// The Merge's result with its input a's points replaced by the start strands'; null with the
// reason when the start strands are not its first strands.
std::shared_ptr<const StrandSet> mergeStartStrands(const GraphDocument& doc, uint32_t merge,
                                                   const std::shared_ptr<const StrandSet>& start,
                                                   std::string& reason);

// No mapped slot reads what a step before it changes.
bool checkMappedReads(const GraphDocument& doc, const LookChain& chain, const MappedValues& mapped,
                      std::string& reason);

// A Merge's input b planned as a branch when it depends on a dragged node; null otherwise.
bool planMergeBranch(const GraphDocument& doc, uint32_t merge, const DragValues& values,
                     std::shared_ptr<LookBranch>& branch, std::string& reason);

} // namespace velloran::gpu
