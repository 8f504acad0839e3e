#pragma once

#include "gpu/DragValues.h"
#include "gpu/LookChain.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace velloran {
struct GraphDocument;
class ParamSet;
class ScalpMesh;
class StrandSet;
struct Vec3f;
} // namespace velloran

namespace velloran::gpu {

// The questions the planner asks the graph and its result cache; none changes anything.
// Unknown node ids throw GraphError where the graph does.

// The node's cached first output when it holds strands; null for 0, uncached or another kind.
std::shared_ptr<const StrandSet> cachedStrands(const GraphDocument& doc, uint32_t node);
// The cached strands of the node's input 0 source, as cachedStrands.
std::shared_ptr<const StrandSet> strandsReaching(const GraphDocument& doc, uint32_t node);

// The start node's strands, then per step those of its input 0 source and its own (nulls kept).
std::vector<std::shared_ptr<const StrandSet>> chainStrands(const GraphDocument& doc,
                                                           const LookChain& chain);

// Whether the node or anything upstream of it (param ports included) is in the set.
bool dependsOnAny(const GraphDocument& doc, uint32_t node, const std::set<uint32_t>& ids);

// The ids of the dragged node names the document knows.
std::set<uint32_t> nodeIdsOf(const GraphDocument& doc, const DragValues& values);

// The node's "affect" is an exposed param port and that port is connected.
bool affectIsInput(const GraphDocument& doc, uint32_t node);

// Of "inclination", "roll", "strength", in that order, those holding a map or a bound field.
std::vector<std::string> mappedAmong(const ParamSet& params);

// True with the dragged vector, or with the param's constant when it is constant; false when
// it varies per strand or cannot be built.
bool vectorParamValue(const GraphDocument& doc, const DragValues& values, uint32_t node,
                      const ParamSet& params, const std::string& param, Vec3f& out);

// A Wet node whose "wetness" is not above 0.
bool isDryWet(const GraphDocument& doc, uint32_t node);
// The node's "mode" text is exactly "even".
bool modeIsEven(const GraphDocument& doc, uint32_t node);
// A look-only type of the GPU operator table.
bool isPassThroughType(const std::string& typeName);
// The node and its input 0 source both hold strands of different point counts.
bool changesPointCount(const GraphDocument& doc, uint32_t node);

// The meshes with faces cached at inputs 1 and 2; bit k of the mask marks the k-th from
// input 2.
std::vector<std::shared_ptr<const ScalpMesh>>
colliderMeshes(const GraphDocument& doc, uint32_t node, uint32_t* fromInput2 = nullptr);
// A collider mesh whose points differ from its rest points.
bool deformedMeshInput(const GraphDocument& doc, uint32_t node);

// The nodes of a Blend's inputs a and b, nearest first, back to the node where they meet;
// false when they do not meet or one side holds an active Width node.
bool blendBranches(const GraphDocument& doc, uint32_t blend, std::vector<uint32_t>& branchA,
                   std::vector<uint32_t>& branchB, uint32_t& common);

// The chain that ends at the document's output node.
bool outputChain(const GraphDocument& doc, LookChain& chain, std::string& reason);

} // namespace velloran::gpu
