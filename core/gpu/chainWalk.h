#pragma once

#include "gpu/DragValues.h"
#include "gpu/LookChain.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace velloran {
struct GraphDocument;
}

namespace velloran::gpu {

// What the walk does with a node.
enum NodeClass : int { passOver = 0, gpuStep = 1, cpuStart = 2, refused = 3 };

// Walks up from the end node, collecting the nodes the GPU runs as steps and stopping at the
// first it cannot run (the start). False with a reason; `chain` is written only on success.
bool walkChain(const GraphDocument& doc, uint32_t end, LookChain& chain, std::string& reason);

// The node's class; `kind` is written for a step, `reason` for a refusal.
int classifyNode(const GraphDocument& doc, uint32_t node, uint32_t& kind, std::string& reason);

// Appends the node's step, or one Clump step per level of a Wet node (last level first).
void pushStep(const GraphDocument& doc, uint32_t node, uint32_t kind, std::vector<LookStep>& steps);

// The node's effective input: a live Switch's selected input, else input 0's source.
uint32_t strandsSource(const GraphDocument& doc, uint32_t node);

// The node feeding the input from its first output; 0 when unconnected or another output.
uint32_t inputNode(const GraphDocument& doc, uint32_t node, std::size_t input);

// The node's cached strands are the very strands of its input 0 source.
bool keepsInputStrands(const GraphDocument& doc, uint32_t node);

// Sets every step's input and input2 from the graph.
void linkSteps(const GraphDocument& doc, LookChain& chain);

// The chain from that step on, moved earlier while later steps read what the cut drops.
LookChain cutChain(const GraphDocument& doc, const LookChain& chain, std::size_t step);

// The first step made by a dragged node, or a Merge whose input b depends on one; -1 when none.
int64_t firstDraggedStep(const GraphDocument& doc, const LookChain& chain,
                         const DragValues& values);

// The first step whose node depends on one of the nodes; -1 when none.
int64_t firstStepMadeFrom(const GraphDocument& doc, const LookChain& chain,
                          const std::set<uint32_t>& nodes);

} // namespace velloran::gpu
